#!/usr/bin/env bash
# Runs a command with a throw-away PostgreSQL and a throw-away MariaDB server on free loopback
# ports, each in its own temporary folder, then stops both and removes the folders whatever
# happened. The command finds them in TALVORO_TEST_PG_{HOST,PORT,USER,PASSWORD,DB} and
# TALVORO_TEST_MY_{HOST,PORT,USER,PASSWORD,DB}; its exit status is the script's.
#   scripts/with_db_servers.sh ctest --test-dir build/x
set -euo pipefail
if (($# == 0)); then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
[ -x "$pgbin/initdb" ] || { echo "with_db_servers: PostgreSQL server not installed (postgresql)" >&2; exit 2; }
command -v mariadbd >/dev/null || [ -x /usr/sbin/mariadbd ] || { echo "with_db_servers: MariaDB server not installed (mariadb-server)" >&2; exit 2; }
mariadbd=$(command -v mariadbd || echo /usr/sbin/mariadbd)

root=$(mktemp -d /tmp/talvoro-db.XXXXXX)
chmod 755 "$root"
pg_pid_dir="$root/pg"
my_dir="$root/my"
mkdir -p "$pg_pid_dir" "$my_dir"

# As root the servers run as their own system users; otherwise as the caller.
as_pg=()
as_my=()
my_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$pg_pid_dir"
  chown mysql: "$my_dir"
  as_pg=(runuser -u postgres --)
  as_my=(runuser -u mysql --)
  my_user=(--user=mysql)
fi

cleanup() {
  local status=$?
  if [ -f "$pg_pid_dir/data/postmaster.pid" ]; then
    "${as_pg[@]}" "$pgbin/pg_ctl" -D "$pg_pid_dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  if [ -f "$my_dir/mariadbd.pid" ]; then
    local pid
    pid=$(cat "$my_dir/mariadbd.pid")
    # A throw-away server needs no orderly shutdown.
    kill -9 "$pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  fi
  rm -rf "$root"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Ports come from below the kernel's range for outgoing connections: a port that nothing
# listens on there can still be taken by a connection's local end before the server binds it.
read -r ephemeral_low ephemeral_high </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null ||
  { ephemeral_low=32768; ephemeral_high=60999; }
if ((ephemeral_low > 21000)); then
  port_base=20000 port_span=$((ephemeral_low - 20000))
else
  port_base=$((ephemeral_high + 1)) port_span=$((65000 - ephemeral_high))
fi
free_port() {
  local p
  for _ in $(seq 50); do
    p=$((port_base + RANDOM % port_span))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"
      return
    fi
  done
  echo "with_db_servers: no free port" >&2
  return 1
}
secret() { head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n'; }

pg_password=$(secret)
my_password=$(secret)

# Each server gets a few tries, each on a fresh port, since another program (or the other
# server) may bind the chosen port first. The port that worked is left in the server's folder.
start_pg() {
  local pwfile="$pg_pid_dir/pw" port
  printf '%s\n' "$pg_password" >"$pwfile"
  [ ${#as_pg[@]} -eq 0 ] || chown postgres: "$pwfile"
  "${as_pg[@]}" "$pgbin/initdb" -D "$pg_pid_dir/data" -U talvoro --pwfile="$pwfile" \
    --auth-local=trust --auth-host=scram-sha-256 --no-sync -E UTF8 --locale=C.UTF-8 \
    >"$pg_pid_dir/initdb.log" 2>&1 || { cat "$pg_pid_dir/initdb.log" >&2; return 1; }
  rm -f "$pwfile"
  for _ in 1 2 3; do
    port=$(free_port) || return 1
    if "${as_pg[@]}" "$pgbin/pg_ctl" -D "$pg_pid_dir/data" -l "$pg_pid_dir/server.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -p $port -k $pg_pid_dir -c fsync=off -c full_page_writes=off" \
      start >/dev/null; then
      echo "$port" >"$root/pg.port"
      return 0
    fi
  done
  cat "$pg_pid_dir/server.log" >&2
  return 1
}

start_my() {
  local port pid up
  mariadb-install-db --no-defaults --datadir="$my_dir/data" "${my_user[@]}" \
    --auth-root-authentication-method=normal --skip-test-db \
    >"$my_dir/install.log" 2>&1 || { cat "$my_dir/install.log" >&2; return 1; }
  for _ in 1 2 3; do
    port=$(free_port) || return 1
    "$mariadbd" --no-defaults --datadir="$my_dir/data" "${my_user[@]}" \
      --socket="$my_dir/mariadb.sock" --port="$port" --bind-address=127.0.0.1 \
      --pid-file="$my_dir/mariadbd.pid" --log-error="$my_dir/error.log" \
      --innodb-buffer-pool-size=32M --innodb-log-file-size=8M --skip-log-bin \
      --innodb-flush-log-at-trx-commit=0 >/dev/null 2>&1 &
    pid=$!
    up=0
    for _ in $(seq 300); do
      if mariadb-admin --no-defaults -uroot --socket="$my_dir/mariadb.sock" ping >/dev/null 2>&1; then
        up=1
        break
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    ((up)) && break
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  ((up)) || { cat "$my_dir/error.log" >&2; return 1; }
  mariadb --no-defaults -uroot --socket="$my_dir/mariadb.sock" <<SQL || { cat "$my_dir/error.log" >&2; return 1; }
CREATE DATABASE talvoro_test;
CREATE USER 'talvoro'@'127.0.0.1' IDENTIFIED BY '$my_password';
GRANT ALL PRIVILEGES ON *.* TO 'talvoro'@'127.0.0.1';
SQL
  echo "$port" >"$root/my.port"
}

start_pg &
pg_job=$!
start_my &
my_job=$!
# Both jobs end before any exit, so the clean-up never removes a folder a server is still
# being set up in.
pg_ok=0 my_ok=0
wait "$pg_job" && pg_ok=1
wait "$my_job" && my_ok=1
((pg_ok)) || { echo "with_db_servers: PostgreSQL did not start" >&2; exit 1; }
((my_ok)) || { echo "with_db_servers: MariaDB did not start" >&2; exit 1; }
pg_port=$(cat "$root/pg.port")
my_port=$(cat "$root/my.port")

export TALVORO_TEST_PG_HOST=127.0.0.1 TALVORO_TEST_PG_PORT=$pg_port TALVORO_TEST_PG_USER=talvoro
export TALVORO_TEST_PG_PASSWORD=$pg_password TALVORO_TEST_PG_DB=postgres
export TALVORO_TEST_MY_HOST=127.0.0.1 TALVORO_TEST_MY_PORT=$my_port TALVORO_TEST_MY_USER=talvoro
export TALVORO_TEST_MY_PASSWORD=$my_password TALVORO_TEST_MY_DB=talvoro_test

set +e
"$@"
status=$?
set -e
exit "$status"
