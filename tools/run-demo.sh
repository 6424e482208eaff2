#!/usr/bin/env bash
# Installs what is missing, builds, starts the local stand-in service, checks that every service
# it started answers, prints the demo account and then starts the program against it.
# Run as root on Debian 12: bash tools/run-demo.sh
#
#   --setup-only   stop after the check and the account (the stand-in is stopped again);
#                  the tests run the demo's set-up this way
#   --no-install   use the build in NORVA_BUILD_DIR as it is: no packages, no build step
#
# The dictation service listens on a fixed port that the program signs as its host
# (NORVA_DEMO_DICTATION_PORT, 46357 unless set); its state is kept in NORVA_DEMO_STATE_DIR
# (the build's demo/ unless set).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${NORVA_BUILD_DIR:-$here/build}"
state="${NORVA_DEMO_STATE_DIR:-$build/demo}"
setup_only=false
install=true
for option in "$@"; do
    case "$option" in
    --setup-only) setup_only=true ;;
    --no-install) install=false ;;
    *)
        echo "usage: bash tools/run-demo.sh [--setup-only] [--no-install]" >&2
        exit 2
        ;;
    esac
done

if $install; then
    bash "$here/tools/install-deps.sh"
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build" --parallel "$(nproc)" \
        --target norva_desk app norva_standin norva_asr_worker norva_demo_media
fi

dictation_port="${NORVA_DEMO_DICTATION_PORT:-46357}"
# The run-time overrides the program and the stand-in share: the image recognition's app id and
# the dictation account, whose signed host must name the port the service listens on.
export NORVA_OCR_APP_ID="nrv0demo"
export NORVA_DICTATION_HOST="127.0.0.1:$dictation_port"
export NORVA_DICTATION_APP_ID="nrv0dict"
export NORVA_DICTATION_API_KEY="demo-dictation-key"
export NORVA_DICTATION_API_SECRET="demo-dictation-secret"

mkdir -p "$state"
standin_log="$state/standin.out"
: >"$standin_log"
"$build/standin/norva_standin" --cert-dir "$build/test-ca" --db "$state/standin.sqlite" \
    --media-dir "$build/demo-media" --dictation-port "$dictation_port" \
    >"$standin_log" 2>"$state/standin.err" &
standin_pid=$!
# Stopped, and waited for, however the script ends: its ports are free once the script is.
trap 'kill "$standin_pid" 2>/dev/null && wait "$standin_pid" 2>/dev/null || true' EXIT

for _ in $(seq 1 300); do
    grep -q '^NORVA_STANDIN ready' "$standin_log" && break
    kill -0 "$standin_pid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q '^NORVA_STANDIN ready' "$standin_log"; then
    echo "The stand-in did not start:" >&2
    cat "$state/standin.err" >&2
    echo "(Port $dictation_port taken? Set NORVA_DEMO_DICTATION_PORT to a free one.)" >&2
    exit 1
fi

api_port=$(sed -n 's/^NORVA_STANDIN service=api port=\([0-9]*\).*/\1/p' "$standin_log")
ocr_url=$(sed -n 's/^NORVA_STANDIN service=ocr port=[0-9]* url=\(.*\)$/\1/p' "$standin_log")
relay_port=$(sed -n 's/^NORVA_STANDIN service=relay port=\([0-9]*\).*/\1/p' "$standin_log")
bot_port=$(sed -n 's/^NORVA_STANDIN service=bot port=\([0-9]*\).*/\1/p' "$standin_log")
demo=$(sed -n 's/^NORVA_STANDIN demo //p' "$standin_log")

# Point the program at the stand-in and trust its test CA (run-time overrides of the build
# settings; certificates are still checked).
export NORVA_API_HOST="127.0.0.1:$api_port"
export NORVA_AGREEMENT_HOST="127.0.0.1:$api_port"
export NORVA_OCR_UPLOAD_URL="$ocr_url"
export NORVA_RELAY_HOST="127.0.0.1:$relay_port"
export NORVA_BOT_HOST="127.0.0.1:$bot_port"
export NORVA_EXTRA_CA_FILE="$build/test-ca/ca.pem"

echo "Checking the stand-in's services:"
if ! python3 "$here/tools/check-standin.py" "$standin_log" "$NORVA_EXTRA_CA_FILE"; then
    echo "A service of the stand-in does not answer as the program needs (see above)." >&2
    exit 1
fi

phone=$(sed -n 's/.*phone=\([^ ]*\).*/\1/p' <<<"$demo")
captcha=$(sed -n 's/.*captcha=\([^ ]*\).*/\1/p' <<<"$demo")
sms=$(sed -n 's/.*sms=\([^ ]*\).*/\1/p' <<<"$demo")
cat <<TEXT

The stand-in service runs on https://127.0.0.1:$api_port
Sign in with the demo account:
    phone (手机号):       $phone
    captcha (图形验证码): $captcha
    SMS code (短信验证码): $sms

TEXT

if $setup_only; then
    exit 0
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "$build/norva_desk"
else
    echo "No display found: starting the program on a virtual screen (xvfb-run)."
    xvfb-run -a -s "-screen 0 1920x1080x24" "$build/norva_desk"
fi
