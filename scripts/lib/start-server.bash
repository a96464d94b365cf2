# Sourced by scripts/demo and scripts/demo-tour:
#   start_server QUENBY_SERVER CONTENT LISTEN LOG [MORE OPTIONS...]
# starts quenby-server on the content folder CONTENT at LISTEN (HOST:PORT, port 0: a free one),
# its output appended to LOG, and returns once it listens, with its pid in `server` and its port
# in `port`. A server that cannot start (its port is taken, the folder is wrong) or gives no
# address within 10 s: its log and a line naming the cause on standard error, and status 1.
start_server() {
  local program="$1" content="$2" listen="$3" log="$4"
  shift 4
  "$program" --content "$content" --listen "$listen" "$@" >>"$log" 2>&1 &
  server=$!
  port=""
  for _ in $(seq 1 100); do
    port="$(sed -n 's|.*listening on .*, media at https://[^/]*:\([0-9]*\)/media/.*|\1|p' "$log" | tail -1)"
    [ -n "$port" ] && return 0
    if ! kill -0 "$server" 2>/dev/null; then
      wait "$server" 2>/dev/null || true
      cat "$log" >&2
      echo "quenby-server did not start on $listen (its message is above)" >&2
      return 1
    fi
    sleep 0.1
  done
  cat "$log" >&2
  echo "quenby-server gave no address within 10 s" >&2
  return 1
}
