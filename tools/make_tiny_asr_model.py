#!/usr/bin/python3
"""Writes a tiny streaming zipformer2 transducer that the speech library can load.

The model is an energy detector: while a chunk of audio carries sound, the joiner emits the
tokens 1, 2, 3 ... in turn (one per output frame, 40 ms); in silence it emits blank. With the
tokens taken from a script's characters, a test knows which text must come out of the real
recogniser. Variants with deliberate faults let tests check that a bad model set is reported
instead of ending the program.

Usage: make_tiny_asr_model.py OUT_DIR --tokens TEXT [--fault KIND | --all]
With --all, OUT_DIR/<kind> is written for the sound model ("none") and every fault.
"""
import argparse
import os

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

FEATURE_DIM = 80
DECODE_CHUNK_LEN = 32  # feature frames per chunk (10 ms each)
PAD = 7
T = DECODE_CHUNK_LEN + PAD
SUBSAMPLING = 4
OUT_FRAMES = DECODE_CHUNK_LEN // SUBSAMPLING
ENCODER_OUT_DIM = 4
CONTEXT_SIZE = 2

# One stack with one layer keeps the states small.
STACK = dict(encoder_dims=8, query_head_dims=4, value_head_dims=4, num_heads=2,
             num_encoder_layers=1, cnn_module_kernels=3, left_context_len=4)

# Loudest log-mel band above which a frame counts as sound: digital silence sits near -15.9,
# a tone at a tenth of full scale near +10, a tone at 0.001 of full scale below -5.
ENERGY_THRESHOLD = -5.0

FAULTS = ("none", "missing-meta", "layer-count", "model-type", "short-tokens", "garbage-tokens",
          "wide-output")


def state_shapes():
    s = STACK
    key_dim = s["query_head_dims"] * s["num_heads"]
    value_dim = s["value_head_dims"] * s["num_heads"]
    nonlin = 3 * s["encoder_dims"] // 4
    left = s["left_context_len"]
    conv = s["cnn_module_kernels"] // 2
    shapes = []
    for _ in range(s["num_encoder_layers"]):
        shapes += [
            ("cached_key", [left, 1, key_dim]),
            ("cached_nonlin_attn", [1, 1, left, nonlin]),
            ("cached_val1", [left, 1, value_dim]),
            ("cached_val2", [left, 1, value_dim]),
            ("cached_conv1", [1, s["encoder_dims"], conv]),
            ("cached_conv2", [1, s["encoder_dims"], conv]),
        ]
    return shapes


def finish(graph, path, meta):
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)])
    model.ir_version = 8
    for key, value in meta.items():
        entry = model.metadata_props.add()
        entry.key = key
        entry.value = str(value)
    onnx.checker.check_model(model)
    onnx.save(model, path)


def encoder(path, fault):
    inputs = [helper.make_tensor_value_info("x", TensorProto.FLOAT, [1, T, FEATURE_DIM])]
    outputs = [helper.make_tensor_value_info("encoder_out", TensorProto.FLOAT,
                                             [1, OUT_FRAMES, ENCODER_OUT_DIM])]
    nodes = []
    states = state_shapes() + [("embed_states", [1, 128, 3, 19])]
    for i, (name, shape) in enumerate(states):
        inputs.append(helper.make_tensor_value_info(f"{name}_{i}", TensorProto.FLOAT, shape))
        outputs.append(helper.make_tensor_value_info(f"new_{name}_{i}", TensorProto.FLOAT, shape))
        nodes.append(helper.make_node("Identity", [f"{name}_{i}"], [f"new_{name}_{i}"]))
    inputs.append(helper.make_tensor_value_info("processed_lens", TensorProto.INT64, [1]))
    outputs.append(helper.make_tensor_value_info("new_processed_lens", TensorProto.INT64, [1]))
    nodes.append(helper.make_node("Identity", ["processed_lens"], ["new_processed_lens"]))

    inits = [
        numpy_helper.from_array(np.array([0], np.int64), "start"),
        numpy_helper.from_array(np.array([DECODE_CHUNK_LEN], np.int64), "end"),
        numpy_helper.from_array(np.array([1], np.int64), "axis"),
        numpy_helper.from_array(np.array([1, OUT_FRAMES, SUBSAMPLING], np.int64), "frames_shape"),
        numpy_helper.from_array(np.array([ENERGY_THRESHOLD], np.float32), "threshold"),
        numpy_helper.from_array(np.ones([1, 1, ENCODER_OUT_DIM], np.float32), "widen"),
    ]
    nodes += [
        helper.make_node("Slice", ["x", "start", "end", "axis"], ["new_frames"]),
        helper.make_node("ReduceMax", ["new_frames"], ["frame_energy"], axes=[2], keepdims=0),
        helper.make_node("Reshape", ["frame_energy", "frames_shape"], ["grouped"]),
        helper.make_node("ReduceMean", ["grouped"], ["out_energy"], axes=[2], keepdims=1),
        helper.make_node("Sub", ["out_energy", "threshold"], ["above"]),
        helper.make_node("Mul", ["above", "widen"], ["encoder_out"]),
    ]
    if fault == "wide-output":
        # encoder_out one wider than the joiner takes: the files look sound, and the joiner's
        # run refuses its input inside the library while decoding, every time.
        inits[-1] = numpy_helper.from_array(np.ones([1, 1, ENCODER_OUT_DIM + 1], np.float32),
                                            "widen")
        outputs[0] = helper.make_tensor_value_info("encoder_out", TensorProto.FLOAT,
                                                   [1, OUT_FRAMES, ENCODER_OUT_DIM + 1])
    graph = helper.make_graph(nodes, "tiny_encoder", inputs, outputs, inits)
    meta = {"model_type": "zipformer2", "T": T, "decode_chunk_len": DECODE_CHUNK_LEN}
    meta.update(STACK)
    if fault == "missing-meta":
        del meta["left_context_len"]
    if fault == "layer-count":
        meta["num_encoder_layers"] = 2
    if fault == "model-type":
        meta["model_type"] = "lstm-of-another-kind"
    finish(graph, path, meta)


def decoder(path, vocab):
    # decoder_out is the one-hot of the token that follows the last emitted one.
    table = np.zeros([vocab, vocab], np.float32)
    for last in range(vocab):
        table[last, last % (vocab - 1) + 1] = 1.0
    inits = [
        numpy_helper.from_array(table, "next_table"),
        numpy_helper.from_array(np.array([1], np.int64), "last_index"),
    ]
    nodes = [
        helper.make_node("Gather", ["y", "last_index"], ["last"], axis=1),
        helper.make_node("Squeeze", ["last", "last_index"], ["last_token"]),
        helper.make_node("Gather", ["next_table", "last_token"], ["decoder_out"], axis=0),
    ]
    graph = helper.make_graph(
        nodes, "tiny_decoder",
        [helper.make_tensor_value_info("y", TensorProto.INT64, ["N", CONTEXT_SIZE])],
        [helper.make_tensor_value_info("decoder_out", TensorProto.FLOAT, ["N", vocab])], inits)
    finish(graph, path, {"vocab_size": vocab, "context_size": CONTEXT_SIZE})


def joiner(path, vocab):
    # logit = 10 * sound * decoder_out + 5 * (1 - sound) * onehot(blank)
    blank = np.zeros([1, vocab], np.float32)
    blank[0, 0] = 5.0
    inits = [
        numpy_helper.from_array(np.array([0], np.int64), "zero"),
        numpy_helper.from_array(np.array([1], np.int64), "one"),
        numpy_helper.from_array(np.array([50.0], np.float32), "sharpness"),
        numpy_helper.from_array(np.array([10.0], np.float32), "emit"),
        numpy_helper.from_array(np.array([1.0], np.float32), "unit"),
        numpy_helper.from_array(blank, "blank_logit"),
    ]
    nodes = [
        helper.make_node("Slice", ["encoder_out", "zero", "one", "one"], ["energy"]),
        helper.make_node("Mul", ["energy", "sharpness"], ["scaled"]),
        helper.make_node("Sigmoid", ["scaled"], ["sound"]),
        helper.make_node("Sub", ["unit", "sound"], ["quiet"]),
        helper.make_node("Mul", ["sound", "emit"], ["gain"]),
        helper.make_node("Mul", ["decoder_out", "gain"], ["token_part"]),
        helper.make_node("Mul", ["blank_logit", "quiet"], ["blank_part"]),
        helper.make_node("Add", ["token_part", "blank_part"], ["logit"]),
    ]
    graph = helper.make_graph(
        nodes, "tiny_joiner",
        [helper.make_tensor_value_info("encoder_out", TensorProto.FLOAT, ["N", ENCODER_OUT_DIM]),
         helper.make_tensor_value_info("decoder_out", TensorProto.FLOAT, ["N", vocab])],
        [helper.make_tensor_value_info("logit", TensorProto.FLOAT, ["N", vocab])], inits)
    finish(graph, path, {"joiner_dim": vocab})


def tokens(path, symbols, fault):
    lines = ["<blk> 0"] + [f"{s} {i + 1}" for i, s in enumerate(symbols)]
    if fault == "short-tokens":
        lines = lines[: len(lines) // 2]
    if fault == "garbage-tokens":
        lines = ["\x00\x13 garbage", "not-a-number here", "\ufffd"]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out_dir")
    parser.add_argument("--tokens", required=True, help="characters used as tokens 1, 2, ...")
    parser.add_argument("--fault", choices=FAULTS, default="none")
    parser.add_argument("--all", action="store_true")
    args = parser.parse_args()
    symbols = list(dict.fromkeys(args.tokens))  # unique, in order
    if args.all:
        for fault in FAULTS:
            write_set(os.path.join(args.out_dir, fault), symbols, fault)
    else:
        write_set(args.out_dir, symbols, args.fault)


def write_set(out_dir, symbols, fault):
    vocab = len(symbols) + 1
    os.makedirs(out_dir, exist_ok=True)
    encoder(os.path.join(out_dir, "encoder.onnx"), fault)
    decoder(os.path.join(out_dir, "decoder.onnx"), vocab)
    joiner(os.path.join(out_dir, "joiner.onnx"), vocab)
    tokens(os.path.join(out_dir, "tokens.txt"), symbols, fault)


if __name__ == "__main__":
    main()
