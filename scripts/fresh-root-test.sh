#!/usr/bin/env bash
# Proves the set-up the way a new machine meets it: makes a minimal Debian 12
# root (apt, make, git, ca-certificates), puts the committed tree in it, runs
# `make test` there and removes the root again. Prints one line:
#   fresh-root: passed|failed in N s: <test summary>
# When mmdebstrap cannot reach the package archive it says so and exits 0.
# The whole output of the run is kept in build/fresh-root-test.log.
#
# The build inside shares this machine's compiler cache (ccache), so that
# after `make test` it costs little: ccache keys every object on the
# compiler and on the content of every file it includes, so an object is
# taken from the cache only when the root's own compiler and headers would
# make the same one; a missing package still fails its compile, and every
# link and every test runs for real. FRESH_ROOT_CCACHE=0 builds without it.
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
jobs=${JOBS:-$(nproc)}
log="$repo/build/fresh-root-test.log"
mkdir -p "$repo/build"
: >"$log"

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo -n)

bash scripts/install-deps.sh scripts/fresh-root-packages.txt || exit 1

start=$(date +%s)
root=$(mktemp -d "${TMPDIR:-/tmp}/morvik-fresh-root.XXXXXX")
mounted=()

cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    "${sudo_cmd[@]}" umount -R "${mounted[$i]}" 2>/dev/null || "${sudo_cmd[@]}" umount -lR "${mounted[$i]}" 2>/dev/null
  done
  mounted=()
  # Never below a mount that is still there.
  if ! findmnt -rn -o TARGET | grep -q "^$root/"; then
    "${sudo_cmd[@]}" rm -rf --one-file-system "$root"
  else
    echo "fresh-root: $root still has mounts; left in place" >&2
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "== mmdebstrap" >>"$log"
if ! "${sudo_cmd[@]}" mmdebstrap --variant=apt --include=make,git,ca-certificates \
     bookworm "$root" http://deb.debian.org/debian >>"$log" 2>&1; then
  if grep -qiE "could not resolve|temporary failure|failed to fetch|unable to connect|connection (refused|timed out)|network is unreachable|no route to host|release file .* not found|unable to locate package" "$log"; then
    echo "fresh-root: skipped: mmdebstrap cannot reach the Debian package archive (see $log)"
    exit 0
  fi
  echo "fresh-root: failed in $(($(date +%s) - start)) s: mmdebstrap could not make the root (see $log)"
  exit 1
fi

# The committed tree, as a new machine gets it from the repository.
"${sudo_cmd[@]}" mkdir -p "$root/work/morvik"
git archive HEAD | "${sudo_cmd[@]}" tar -x -C "$root/work/morvik"
"${sudo_cmd[@]}" cp -L /etc/resolv.conf "$root/etc/resolv.conf"
for dir in /dev /dev/pts /proc /sys; do
  "${sudo_cmd[@]}" mount --bind "$dir" "$root$dir" && mounted+=("$root$dir")
done
[[ -d /dev/shm ]] && "${sudo_cmd[@]}" mount -t tmpfs tmpfs "$root/dev/shm" && mounted+=("$root/dev/shm")
cache_env=()
if [[ "${FRESH_ROOT_CCACHE:-1}" != 0 ]] && command -v ccache >/dev/null; then
  cache=$(ccache -k cache_dir 2>/dev/null || true)
  if [[ -n "$cache" ]]; then
    mkdir -p "$cache"
    "${sudo_cmd[@]}" mkdir -p "$root/var/cache/host-ccache"
    "${sudo_cmd[@]}" mount --bind "$cache" "$root/var/cache/host-ccache" && mounted+=("$root/var/cache/host-ccache") &&
      cache_env=(CCACHE_DIR=/var/cache/host-ccache)
  fi
fi

echo "== make test" >>"$log"
"${sudo_cmd[@]}" chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  CI="${CI:-}" "${cache_env[@]}" bash -c "cd /work/morvik && make test JOBS=$jobs" >>"$log" 2>&1
rc=$?
seconds=$(($(date +%s) - start))
echo "== took $seconds s (ccache: ${cache_env[*]:-off})" >>"$log"
summary=$(grep -E "tests passed|tests failed" "$log" | tail -1)
[[ -n "$summary" ]] || summary="no test summary: $(tail -1 "$log")"
if [[ $rc -eq 0 ]]; then
  echo "fresh-root: passed in $seconds s: $summary"
else
  echo "fresh-root: failed in $seconds s: $summary (see $log)"
fi
exit $rc
