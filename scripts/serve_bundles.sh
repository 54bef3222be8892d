#!/usr/bin/env bash
# Builds the content bundles and serves them with nginx on 127.0.0.1 for
# desktop play, in the foreground until Ctrl-C.
#
#   bash scripts/serve_bundles.sh [port] [build folder]
#
# The bundles are at http://127.0.0.1:<port>/<server_link>, so the content
# server's base address is http://127.0.0.1:<port>/. The download counter's
# address (/ServerCom/...) answers "ok". Needs nginx-light (scripts/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8088}"
build="${2:-build/play}"
tool="$build/tools/bundle/velkira-bundle"
if [ ! -x "$tool" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELKIRA_TESTS=OFF -DVELKIRA_BENCH=OFF
  cmake --build "$build" --target velkira-bundle
fi
serve="$(mktemp -d /tmp/velkira-serve-XXXXXX)"
trap 'rm -rf "$serve"' EXIT
mkdir -p "$serve/www" "$serve/temp"
"$tool" build assets "$serve/www"
chmod -R a+rX "$serve"
user_line=""
if [ "$(id -u)" -eq 0 ]; then user_line="user nobody nogroup;"; fi
cat > "$serve/nginx.conf" <<CONF
daemon off;
worker_processes 1;
$user_line
pid $serve/nginx.pid;
error_log stderr;
events { worker_connections 64; }
http {
  access_log /dev/stdout;
  client_body_temp_path $serve/temp;
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:$port;
    root $serve/www;
    location /ServerCom/ { return 200 "ok"; }
  }
}
CONF
echo "serving the bundles at http://127.0.0.1:$port/ (Ctrl-C stops)"
nginx -p "$serve/" -c "$serve/nginx.conf"
