#!/usr/bin/env bash
# Loopback web server for tests and the demo: nginx on 127.0.0.1 serving generated files.
#   loopback-server.sh start DIR PORT   generate DIR/www, write DIR/nginx.conf, start nginx on
#                                       the first free port from PORT on; writes DIR/port
#   loopback-server.sh stop DIR         stop the nginx started for DIR (by its pid file)
# Files in DIR/www: small.bin (65 659 bytes), medium.bin (786 439 bytes), empty.bin (0 bytes).
# Their content is a run of 10-digit counters, so a byte at the wrong offset shows.
# ad.html is the advertisement page the download window shows; its title is what the web
# browser stand-in draws.
set -euo pipefail

NGINX="${NGINX:-/usr/sbin/nginx}"
cmd="${1:-}"; dir="${2:-}"
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start DIR PORT | stop DIR" >&2; exit 2; }

make_file() {  # name size
    local path="$dir/www/$1" size="$2"
    if [ ! -f "$path" ] || [ "$(stat -c %s "$path")" != "$size" ]; then
        seq -f '%010.0f' 0 $(( size / 10 + 1 )) | tr -d '\n' | head -c "$size" >"$path.tmp"
        mv "$path.tmp" "$path"
    fi
}

running_pid() {  # prints the pid of our nginx when it runs
    local pid
    [ -f "$dir/nginx.pid" ] || return 1
    pid="$(cat "$dir/nginx.pid" 2>/dev/null)" || return 1
    [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] || return 1
    tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF "$dir/nginx.conf" || return 1
    echo "$pid"
}

write_conf() {  # port
    local user_line=""
    # A root master hands its workers to "nobody", who may not read the build folder.
    [ "$(id -u)" -eq 0 ] && user_line="user $(id -un) $(id -gn);"
    cat >"$dir/nginx.conf" <<CONF
$user_line
daemon on;
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/logs/error.log warn;
events { worker_connections 64; }
http {
    access_log $dir/logs/access.log;
    client_body_temp_path $dir/tmp/body;
    proxy_temp_path $dir/tmp/proxy;
    fastcgi_temp_path $dir/tmp/fastcgi;
    uwsgi_temp_path $dir/tmp/uwsgi;
    scgi_temp_path $dir/tmp/scgi;
    default_type application/octet-stream;
    sendfile off;
    server {
        listen 127.0.0.1:$1;
        root $dir/www;
    }
}
CONF
}

stop_server() {
    local pid
    pid="$(running_pid)" || { rm -f "$dir/nginx.pid"; return 0; }
    # TERM is nginx's fast shutdown; nothing is left to finish once the tests ended.
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
    rm -f "$dir/nginx.pid"
}

case "$cmd" in
start)
    port="${3:-}"
    [ -n "$port" ] || { echo "start needs a port" >&2; exit 2; }
    [ -x "$NGINX" ] || { echo "nginx not found at $NGINX (package nginx-light)" >&2; exit 1; }
    mkdir -p "$dir/www" "$dir/logs" "$dir/tmp"
    dir="$(cd "$dir" && pwd)"
    stop_server  # a server left by an interrupted run
    make_file small.bin 65659
    make_file medium.bin 786439
    : >"$dir/www/empty.bin"
    cat >"$dir/www/ad.html" <<'PAGE'
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>本周热播：纪录片《山河》全集上线</title></head>
<body><p>全集高清，边下边看。</p></body></html>
PAGE
    rm -f "$dir/port"
    for try in $(seq 0 19); do
        p=$(( port + try ))
        write_conf "$p"
        if "$NGINX" -q -p "$dir" -c "$dir/nginx.conf" -e "$dir/logs/error.log" 2>>"$dir/logs/start.log"; then
            for _ in $(seq 1 100); do
                running_pid >/dev/null && break
                sleep 0.05
            done
            echo "$p" >"$dir/port"
            echo "loopback server on 127.0.0.1:$p serving $dir/www"
            exit 0
        fi
    done
    echo "nginx did not start; see $dir/logs" >&2
    exit 1
    ;;
stop)
    dir="$(cd "$dir" 2>/dev/null && pwd)" || exit 0
    stop_server
    ;;
*)
    echo "usage: $0 start DIR PORT | stop DIR" >&2
    exit 2
    ;;
esac
