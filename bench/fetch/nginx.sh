# Sourced by the fetch benchmarks: a throw-away nginx on a free loopback port serving
# $work/root, stopped and removed with $work at exit. Its access log, $work/logs/access.log,
# has one line per ended request: URI, status and the bytes nginx wrote ($bytes_sent, head
# and body, whether the client read them or not).
#   start_nginx WORK WORKERS [SERVER_EXTRA]   sets port
start_nginx() {
  local work="$1" workers="$2" extra="${3:-}" user=""
  trap 'kill "$(cat "'"$work"'/nginx.pid" 2>/dev/null)" 2>/dev/null || true; rm -rf "'"$work"'"' EXIT
  mkdir -p "$work/root" "$work/logs"
  port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
  [ "$(id -u)" = 0 ] && user="user root;"
  cat >"$work/nginx.conf" <<CONF
$user
worker_processes $workers;
pid $work/nginx.pid;
error_log $work/logs/error.log;
events { worker_connections 64; }
http {
  log_format sent '\$uri \$status \$bytes_sent';
  access_log $work/logs/access.log sent;
  client_body_temp_path $work/logs; proxy_temp_path $work/logs; fastcgi_temp_path $work/logs;
  uwsgi_temp_path $work/logs; scgi_temp_path $work/logs;
  sendfile on;
  server { listen 127.0.0.1:$port; root $work/root; $extra }
}
CONF
  /usr/sbin/nginx -p "$work" -c "$work/nginx.conf"
}
