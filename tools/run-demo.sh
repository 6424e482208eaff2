#!/usr/bin/env bash
# Installs what is missing, builds, starts the local stand-in service and then the program
# against it. Run as root on Debian 12: bash tools/run-demo.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${NORVA_BUILD_DIR:-$here/build}"
state="$build/demo"

bash "$here/tools/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)" --target norva_desk app norva_standin norva_asr_worker

mkdir -p "$state"
standin_log="$state/standin.out"
: >"$standin_log"
"$build/standin/norva_standin" --cert-dir "$build/test-ca" --db "$state/standin.sqlite" \
    >"$standin_log" 2>"$state/standin.err" &
standin_pid=$!
trap 'kill "$standin_pid" 2>/dev/null || true' EXIT

for _ in $(seq 1 100); do
    grep -q '^NORVA_STANDIN ready' "$standin_log" && break
    kill -0 "$standin_pid" 2>/dev/null || { cat "$state/standin.err" >&2; exit 1; }
    sleep 0.1
done
grep -q '^NORVA_STANDIN ready' "$standin_log" || { echo "the stand-in did not start" >&2; exit 1; }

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

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "$build/norva_desk"
else
    echo "No display found: starting the program on a virtual screen (xvfb-run)."
    xvfb-run -a -s "-screen 0 1920x1080x24" "$build/norva_desk"
fi
