# Shared by ./test and ./run: packages, build, and private PostgreSQL clusters.
# Sourced, not run.

REPO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR="$REPO_ROOT/build"
PG_BIN=/usr/lib/postgresql/15/bin

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libegl-dev
  libpq-dev libxlsxwriter-dev libminizip-dev locales
  libgtest-dev googletest libbenchmark-dev
  postgresql-15 postgresql-client-15
  xvfb xauth x11-apps x11-utils xdotool imagemagick poppler-utils
  fonts-dejavu-core fonts-liberation
  unixodbc libqt6sql6-odbc libqt6sql6-sqlite libsqliteodbc odbc-mdbtools
  libqt6svg6 qt6-translations-l10n dpkg-dev
  qt6-httpserver-dev qt6-websockets-dev chromium chromium-driver chromium-l10n openssl
  pgbackrest jq
  libreoffice-calc-nogui
)

say() { printf '\033[1m==> %s\033[0m\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

ensure_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    say "Installing packages: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

# build_program [TARGET...]: every target (tests and benchmarks too) when none is named.
build_program() {
  say "Building (Ninja)${1:+: $*}"
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S "$REPO_ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  if [ $# -gt 0 ]; then
    cmake --build "$BUILD_DIR" --target "$@"
  else
    cmake --build "$BUILD_DIR"
  fi
}

# The cluster runs as the postgres system user when we are root (initdb refuses root).
as_pg() {
  # from / : the postgres user may not enter the caller's folder
  if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi
}

port_in_use() { (echo >"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

free_port() {
  local p=${1:-55432}
  while port_in_use "$p"; do p=$((p + 1)); done
  echo "$p"
}

# The cluster's superuser: the postgres system user when we are root, else ourselves.
pg_superuser() { if [ "$(id -u)" -eq 0 ]; then echo postgres; else id -un; fi; }

# The embedded database of ./run: its folder (the cluster in pgdata/, pgBackRest's settings beside
# it), its port, and the backup repository. ORBIS_EMBEDDED_DIR and ORBIS_EMBEDDED_PORT put a
# throw-away one elsewhere (the tests, a trial); ORBIS_BACKUP_DIR puts the repository on another disk.
embedded_locations() {
  if [ -n "${ORBIS_EMBEDDED_DIR:-}" ]; then
    EMBEDDED_HOME=$ORBIS_EMBEDDED_DIR
  elif [ "$(id -u)" -eq 0 ]; then
    EMBEDDED_HOME=/var/lib/orbis-tabel          # root's home is closed to the postgres user
  else
    EMBEDDED_HOME=${XDG_DATA_HOME:-$HOME/.local/share}/orbis-tabel
  fi
  EMBEDDED_DATA=$EMBEDDED_HOME/pgdata
  EMBEDDED_PORT=${ORBIS_EMBEDDED_PORT:-5432}
  EMBEDDED_BACKUP_DIR=${ORBIS_BACKUP_DIR:-$EMBEDDED_HOME/backup}
  EMBEDDED_BACKUP_CONF=$EMBEDDED_HOME/pgbackrest.conf
}

# init_cluster DATADIR [initdb auth options]: a new cluster with UTF-8 and Russian ICU collation.
init_cluster() {
  local data=$1; shift
  as_pg "$PG_BIN/initdb" -D "$data" -E UTF8 --locale=C.UTF-8 --locale-provider=icu --icu-locale=ru-RU \
    -U "$(pg_superuser)" "$@" >/dev/null
}

# start_cluster DATADIR PORT [extra postgres options]
start_cluster() {
  local data=$1 port=$2; shift 2
  as_pg "$PG_BIN/pg_ctl" -D "$data" -w -t 60 -l "$data/server.log" \
    -o "-p $port -c listen_addresses=127.0.0.1 -k $data $*" start >/dev/null
}

# logins_by_password DATADIR: the cluster's superuser comes in as before (trust in a test cluster),
# every other login with its password (SCRAM), as on a plant's server: the program's roles and
# accounts are checked there, not waved through.
logins_by_password() {
  local data=$1 su
  su=$(pg_superuser)
  as_pg sh -c "cat > '$data/pg_hba.conf'" <<HBA
local all all                 trust
host  all $su 127.0.0.1/32    trust
host  all $su ::1/128         trust
host  all all 127.0.0.1/32    scram-sha-256
host  all all ::1/128         scram-sha-256
HBA
}

# start_cluster_on_free_port DATADIR FIRST_PORT [extra postgres options]: prints the port it got.
# Two runs at once may both see the same port free; the loser of that race retries on the next
# ports instead of failing. When no start succeeds, the cluster log's tail says why.
start_cluster_on_free_port() {
  local data=$1 port=$2 try; shift 2
  for try in 1 2 3 4 5 6 7 8; do
    port=$(free_port "$port")
    if start_cluster "$data" "$port" "$@" 2>/dev/null; then
      echo "$port"
      return 0
    fi
    say "Port $port was taken meanwhile; trying another"
    port=$((port + 1 + RANDOM % 50))
  done
  say "The test cluster did not start; the end of its log:"
  tail -n 30 "$data/server.log" >&2 || true
  return 1
}

stop_cluster() {
  local data=$1
  [ -f "$data/postmaster.pid" ] && as_pg "$PG_BIN/pg_ctl" -D "$data" -m fast -w stop >/dev/null || true
}

# create_database PORT USER NAME: UTF-8 with the Russian collation of ICU, so that
# upper('краска') is 'КРАСКА' and Ёжиков sorts beside Егоров.
create_database() {
  local port=$1 user=$2 name=$3 owner=${4:-$2}
  psql -X -q -h 127.0.0.1 -p "$port" -U "$user" -d postgres -v ON_ERROR_STOP=1 -c \
    "CREATE DATABASE $name OWNER $owner TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu ICU_LOCALE 'ru-RU' LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'"
}

load_sql() {
  local port=$1 user=$2 name=$3; shift 3
  for f in "$@"; do
    psql -X -q -h 127.0.0.1 -p "$port" -U "$user" -d "$name" -v ON_ERROR_STOP=1 -f "$f" >/dev/null
  done
}

# words_as_changed PORT USER DB: the test databases take the shipped single-word logins as changed,
# so a login as the administrator opens the work window at once (the test of the first login that
# asks for new words makes its own database without this).
words_as_changed() {
  psql -X -q -h 127.0.0.1 -p "$1" -U "$2" -d "$3" -v ON_ERROR_STOP=1 -c \
    "insert into accounts_dep.word_changed (login) select rolname from pg_roles where rolname like 'orbis\_word\_%' on conflict do nothing"
}
