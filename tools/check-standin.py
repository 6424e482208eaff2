#!/usr/bin/env python3
"""Checks that every service a running stand-in announced answers the way the program will
reach it: HTTPS with the stand-in's test CA (certificates checked), the remote-control relay and
the dictation service through a real WSS handshake signed as the program signs it, the image
recognition with the app id the program sends, and the course clip and customer-service picture.

    check-standin.py <the stand-in's announce lines> <ca.pem>

The program's run-time overrides are read from the environment (NORVA_OCR_APP_ID,
NORVA_DICTATION_HOST, NORVA_DICTATION_API_KEY, NORVA_DICTATION_API_SECRET). Prints one line per
service and exits with 1 when any of them does not answer as it should."""

import base64
import email.utils
import hashlib
import hmac
import http.client
import json
import os
import re
import socket
import ssl
import sys
import time
import urllib.parse

TIMEOUT_S = 10


class CheckFailed(Exception):
    pass


def announced(path):
    services, demo = {}, {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            match = re.match(r"^NORVA_STANDIN service=(\w+) port=(\d+) url=(\S+)$", line.strip())
            if match:
                services[match.group(1)] = urllib.parse.urlsplit(match.group(3))
            elif line.startswith("NORVA_STANDIN demo "):
                demo = dict(part.split("=", 1) for part in line.split()[2:])
    return services, demo


def https(context, url, method="GET", path=None, headers=None):
    connection = http.client.HTTPSConnection(url.hostname, url.port, context=context,
                                             timeout=TIMEOUT_S)
    try:
        connection.request(method, path or url.path or "/", headers=headers or {})
        response = connection.getresponse()
        return response.status, response.getheader("Content-Type", ""), response.read()
    finally:
        connection.close()


def api_json(context, api, method, path):
    status, _, body = https(context, api, method, path, {"platform": "windows"})
    if status != 200:
        raise CheckFailed(f"{method} {path} answered HTTP {status}")
    reply = json.loads(body)
    if reply.get("code") != 1:
        raise CheckFailed(f"{method} {path} answered code {reply.get('code')}: {reply.get('msg')}")
    return reply.get("data")


def web_socket_handshake(context, host, port, target):
    key = base64.b64encode(os.urandom(16)).decode()
    request = (f"GET {target} HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\n"
               f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
               "Sec-WebSocket-Version: 13\r\n\r\n")
    with socket.create_connection((host, port), timeout=TIMEOUT_S) as raw:
        with context.wrap_socket(raw, server_hostname=host) as tls:
            tls.sendall(request.encode())
            answer = b""
            while b"\r\n\r\n" not in answer:
                chunk = tls.recv(4096)
                if not chunk:
                    break
                answer += chunk
    head = answer.split(b"\r\n\r\n", 1)[0].decode("latin-1")
    status_line = head.split("\r\n", 1)[0]
    if " 101 " not in status_line + " ":
        raise CheckFailed(f"the WSS handshake was answered with {status_line or 'nothing'}")
    accept = base64.b64encode(hashlib.sha1(
        (key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").encode()).digest()).decode()
    if f"sec-websocket-accept: {accept.lower()}" not in head.lower():
        raise CheckFailed("the WSS handshake's accept key is wrong")


def check_api(context, services, demo):
    api_json(context, services["api"], "GET", "/api/index/index")


def check_upload(context, services, demo):
    https(context, services["upload"])


def check_ocr(context, services, demo):
    url = services["ocr"]
    app_id = os.environ.get("NORVA_OCR_APP_ID", "")
    stamp = str(int(time.time()))
    sign = base64.b64encode(hashlib.md5((app_id + stamp).encode()).hexdigest().encode()).decode()
    _, _, body = https(context, url, "POST", None,
                       {"appId": app_id, "timeStamp": stamp, "sign": sign,
                        "Content-Length": "0"})
    message = json.loads(body).get("msg", "")
    # Without a picture the service stops at the picture, after it accepted the app id.
    if message != "请上传图片":
        raise CheckFailed(f"the program's app id \"{app_id}\" is refused: {message}")


def check_bot(context, services, demo):
    https(context, services["bot"], "POST", None, {"Content-Length": "0"})


def check_relay(context, services, demo):
    url = services["relay"]
    phone, stamp = demo.get("phone", ""), str(int(time.time()))
    sign = hashlib.md5((stamp + phone + stamp).encode()).hexdigest()
    query = urllib.parse.urlencode({"phone": phone, "timeStamp": stamp, "version": "demo",
                                    "sign": sign, "platform": "windows"})
    web_socket_handshake(context, url.hostname, url.port, f"{url.path}?{query}")


def check_dictation(context, services, demo):
    # The program dials the host it signs; the service accepts it only when that host names the
    # port it listens on.
    host = os.environ.get("NORVA_DICTATION_HOST", "")
    announced_host = f"{services['dictation'].hostname}:{services['dictation'].port}"
    if host != announced_host:
        raise CheckFailed(f"NORVA_DICTATION_HOST is \"{host}\", the service is {announced_host}")
    key = os.environ.get("NORVA_DICTATION_API_KEY", "")
    secret = os.environ.get("NORVA_DICTATION_API_SECRET", "")
    date = email.utils.formatdate(usegmt=True)
    signed = f"host: {host}\ndate: {date}\nGET /v2/iat HTTP/1.1"
    signature = base64.b64encode(
        hmac.new(secret.encode(), signed.encode(), hashlib.sha256).digest()).decode()
    authorization = base64.b64encode(
        (f'api_key="{key}", algorithm="hmac-sha256", headers="host date request-line", '
         f'signature="{signature}"').encode()).decode()
    query = urllib.parse.urlencode({"authorization": authorization, "date": date, "host": host},
                                   quote_via=urllib.parse.quote)
    name, port = host.rsplit(":", 1)
    web_socket_handshake(context, name, int(port), f"/v2/iat?{query}")


def check_media(context, services, demo):
    api = services["api"]
    lessons = api_json(context, api, "GET", "/api/course/pcIndex")
    rows = lessons.get("data", []) if isinstance(lessons, dict) else lessons
    settings = api_json(context, api, "POST", "/api/ajax/setting")
    addresses = [row.get("video_url", "") for row in rows]
    addresses.append(settings.get("config", {}).get("kf_url", ""))
    for address in addresses:
        url = urllib.parse.urlsplit(address)
        status, kind, body = https(context, url)
        if status != 200 or not body:
            raise CheckFailed(f"{address} answered HTTP {status}")
        wanted = "image/png" if address.endswith(".png") else "video/mp4"
        if kind != wanted:
            raise CheckFailed(f"{address} is {kind}, not {wanted}")


CHECKS = [("api", check_api), ("upload", check_upload), ("ocr", check_ocr), ("bot", check_bot),
          ("relay", check_relay), ("dictation", check_dictation), ("media", check_media)]


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    services, demo = announced(sys.argv[1])
    context = ssl.create_default_context(cafile=sys.argv[2])
    failed = False
    for name, check in CHECKS:
        try:
            if name != "media" and name not in services:
                raise CheckFailed("not announced by the stand-in")
            check(context, services, demo)
            print(f"  {name:<10} answers")
        except (CheckFailed, OSError, ValueError, KeyError) as error:
            print(f"  {name:<10} FAILED: {error}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
