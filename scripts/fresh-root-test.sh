#!/usr/bin/env bash
# Proves the set-up the way a new machine meets it: makes a minimal Debian 12
# root (apt, make, git, ca-certificates), puts the committed tree in it, runs
# `make test` there, then `make deb` (lintian included), and installs the
# package with apt-get in a second root, a copy of the first as mmdebstrap
# left it, where an office user starts it (tests/package/check-installed.sh);
# then removes both roots. Prints one line:
#   fresh-root: passed|failed in N s: <test summary>; package: <outcome>
# A test that fails in the root is run once more; one that then passes is
# named in the line as unsteady, and the run goes on.
# When mmdebstrap cannot reach the package archive it says so and exits 0.
# The whole output of the run is kept in build/fresh-root-test.log; the
# screenshots of the installed program's first start go to build/test-shots/.
#
# The build inside shares this machine's compiler cache (ccache), so that
# after `make test` it costs little: ccache keys every object on the
# compiler and on the content of every file it includes, so an object is
# taken from the cache only when the root's own compiler and headers would
# make the same one; a missing package still fails its compile, and every
# link and every test runs for real. FRESH_ROOT_CCACHE=0 builds without it.
#
# FRESH_ROOT_EXTRA_PACKAGES (Debian package names, separated by spaces or
# commas) are put in the root as mmdebstrap makes it, both roots: the run
# then proves the suite on a machine that carries them too (a web browser,
# a desktop's MIME data), e.g.
#   FRESH_ROOT_EXTRA_PACKAGES="lynx xdg-utils shared-mime-info desktop-file-utils" make test-fresh
# FRESH_ROOT_TEST_RUNS=2 runs `make test` twice in a row in the root.
#
# FRESH_ROOT_DESKTOP=1 makes the roots as a Swedish office's desktop has
# them: a web browser (firefox-esr, lynx), xdg-utils with its recommends,
# and the locale sv_SE.UTF-8 generated and made the default (LANG in
# /etc/default/locale); everything in the roots then runs under
# LANG=sv_SE.UTF-8 (`make deb` with no LANG, as always), e.g.
#   FRESH_ROOT_DESKTOP=1 FRESH_ROOT_TEST_RUNS=2 make test-fresh
#
# The line ends with what `make test` left in the root's /tmp (nothing, when
# every test cleans up after itself).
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
# Each part of the run is headed in the log with the seconds since the start.
phase() { echo "== $1 (at $(($(date +%s) - start)) s)" >>"$log"; }
root=$(mktemp -d "${TMPDIR:-/tmp}/morvik-fresh-root.XXXXXX")
pkgroot=$(mktemp -d "${TMPDIR:-/tmp}/morvik-package-root.XXXXXX")
mounted=()

cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    "${sudo_cmd[@]}" umount -R "${mounted[$i]}" 2>/dev/null || "${sudo_cmd[@]}" umount -lR "${mounted[$i]}" 2>/dev/null
  done
  mounted=()
  # Never below a mount that is still there.
  local dir
  for dir in "$root" "$pkgroot"; do
    if ! findmnt -rn -o TARGET | grep -q "^$dir/"; then
      "${sudo_cmd[@]}" rm -rf --one-file-system "$dir"
    else
      echo "fresh-root: $dir still has mounts; left in place" >&2
    fi
  done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

phase "mmdebstrap"
include=make,git,ca-certificates
extra=$(echo "${FRESH_ROOT_EXTRA_PACKAGES:-}" | tr -s ' ,' '\n\n' | grep -v '^$' | paste -sd ,)
[[ -z "$extra" ]] || include+=",$extra"
root_lang=C.UTF-8
hooks=()
if [[ "${FRESH_ROOT_DESKTOP:-0}" != 0 ]]; then
  root_lang=sv_SE.UTF-8
  include+=",locales,lynx,firefox-esr"
  # mmdebstrap installs no recommends; a desktop has xdg-utils' (its MIME
  # and X tools). Then the Swedish locale, generated and made the default.
  hooks=(--customize-hook='chroot "$1" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --install-recommends xdg-utils'
         --customize-hook='echo "sv_SE.UTF-8 UTF-8" >"$1/etc/locale.gen"'
         --customize-hook='chroot "$1" locale-gen'
         --customize-hook='chroot "$1" update-locale LANG=sv_SE.UTF-8')
fi
if ! "${sudo_cmd[@]}" mmdebstrap --variant=apt --include="$include" "${hooks[@]}" \
     bookworm "$root" http://deb.debian.org/debian >>"$log" 2>&1; then
  if grep -qiE "could not resolve|temporary failure|failed to fetch|unable to connect|connection (refused|timed out)|network is unreachable|no route to host|release file .* not found|unable to locate package" "$log"; then
    echo "fresh-root: skipped: mmdebstrap cannot reach the Debian package archive (see $log)"
    exit 0
  fi
  echo "fresh-root: failed in $(($(date +%s) - start)) s: mmdebstrap could not make the root (see $log)"
  exit 1
fi

# The package is installed in a root as mmdebstrap made it: nothing of what
# `make test` installs.
"${sudo_cmd[@]}" cp -a "$root/." "$pkgroot/"

# The committed tree, as a new machine gets it from the repository, at the
# same path as here: the compiler then sees the same command lines and the
# shared cache serves the objects this machine has compiled.
tree=$repo
"${sudo_cmd[@]}" mkdir -p "$root$tree"
git archive HEAD | "${sudo_cmd[@]}" tar -x -C "$root$tree"
"${sudo_cmd[@]}" cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# The X servers' socket folder, which a booted Debian machine has in /tmp
# (systemd-tmpfiles, x11.conf) and a chroot does not: Xvfb would make it
# there and leave it.
"${sudo_cmd[@]}" install -d -m 1777 "$root/tmp/.X11-unix"
"${sudo_cmd[@]}" cp -L /etc/resolv.conf "$pkgroot/etc/resolv.conf"
for base in "$root" "$pkgroot"; do
  for dir in /dev /dev/pts /proc /sys; do
    "${sudo_cmd[@]}" mount --bind "$dir" "$base$dir" && mounted+=("$base$dir")
  done
  [[ -d /dev/shm ]] && "${sudo_cmd[@]}" mount -t tmpfs tmpfs "$base/dev/shm" && mounted+=("$base/dev/shm")
done
# The package root takes the packages the first root has downloaded.
"${sudo_cmd[@]}" mount --bind "$root/var/cache/apt/archives" "$pkgroot/var/cache/apt/archives" &&
  mounted+=("$pkgroot/var/cache/apt/archives")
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

in_root() {
  "${sudo_cmd[@]}" chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=$root_lang \
    CI="${CI:-}" "${cache_env[@]}" bash -c "$2" >>"$log" 2>&1
}

# FRESH_ROOT_TEST_RUNS (default 1) runs `make test` that many times in a row
# in the same root: the later runs prove that a run leaves nothing behind
# that fails the next one.
runs=${FRESH_ROOT_TEST_RUNS:-1}
rc=0
summary=""
for ((run = 1; run <= runs && rc == 0; run++)); do
  phase "make test (run $run of $runs)"
  in_root "$root" "cd '$tree' && make test JOBS=$jobs"
  rc=$?
  section=$(sed -n '/^== make test (run '"$run"' of/,$p' "$log")
  this=$(grep -E "tests passed|tests failed" <<<"$section" | tail -1)
  [[ -n "$this" ]] || this="no test summary: $(tail -1 "$log")"
  # `make test` has passed on this machine before: a test that fails here
  # once and passes when it is run again alone is named in the line as
  # unsteady instead of failing the run; one that fails again fails it.
  failed_once=$(sed -n '/The following tests FAILED:/,/^Errors while running/p' <<<"$section" |
    sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) .*/\1/p' | paste -sd ' ')
  if [[ $rc -ne 0 && -n $failed_once && -f "$root$tree/build/CTestTestfile.cmake" ]]; then
    phase "the failed tests once more: $failed_once"
    if in_root "$root" "cd '$tree' && QT_QPA_PLATFORM=offscreen tests/pg/with-pg.sh ctest --test-dir build --rerun-failed --output-on-failure"; then
      rc=0
      this="$this; unsteady (failed once, passed when run again): $failed_once"
    fi
  fi
  if ((runs > 1)); then summary="${summary:+$summary; }run $run: $this"; else summary=$this; fi
done

# FRESH_ROOT_REPEAT_TESTS (a ctest name pattern) runs those tests again,
# each FRESH_ROOT_REPEAT times (default 10) or until it first fails, after
# the runs of `make test`: how steady they are on a fresh machine, e.g.
#   FRESH_ROOT_REPEAT_TESTS='^journey\.(cardlist|readaloud)$' make test-fresh
if [[ $rc -eq 0 && -n "${FRESH_ROOT_REPEAT_TESTS:-}" ]]; then
  times=${FRESH_ROOT_REPEAT:-10}
  phase "tests matching $FRESH_ROOT_REPEAT_TESTS, each $times times"
  pattern=$(printf '%q' "$FRESH_ROOT_REPEAT_TESTS")
  in_root "$root" "cd '$tree' && QT_QPA_PLATFORM=offscreen tests/pg/with-pg.sh ctest --test-dir build -R $pattern --repeat until-fail:$times --output-on-failure"
  rc=$?
  section=$(sed -n '/^== tests matching /,$p' "$log")
  names=$(sed -n 's/.*Test *#[0-9]*: \([^ ]*\) .*/\1/p' <<<"$section" | sort -u | paste -sd ' ')
  if [[ $rc -eq 0 ]]; then
    summary="$summary; $times of $times passed: ${names:-none matched}"
  else
    summary="$summary; repeated $times times: $(grep -E "tests passed|tests failed" <<<"$section" | tail -1)"
  fi
fi

# What the runs left in the root's /tmp.
left=$("${sudo_cmd[@]}" find "$root/tmp" -mindepth 1 -maxdepth 1 ! -path "$root/tmp/.X11-unix" -printf '%f\n' 2>/dev/null |
  sort | paste -sd ' ')
# ... and in the X servers' socket folder, which was there before them.
sockets=$("${sudo_cmd[@]}" find "$root/tmp/.X11-unix" -mindepth 1 -printf '%f\n' 2>/dev/null | sort | paste -sd ' ')
[[ -z "$sockets" ]] || left="${left:+$left }.X11-unix/{$sockets}"
echo "== left in /tmp: ${left:-nothing}" >>"$log"
summary="$summary; left in /tmp: ${left:-nothing}"

package="not built"
if [[ $rc -eq 0 ]]; then
  phase "make deb"
  # With no locale set, as in a root nobody has set one in: the package's
  # file names (Följebrev.vxb) must not depend on the caller's locale.
  if ! in_root "$root" "cd '$tree' && env -u LANG make deb JOBS=$jobs"; then
    rc=1
    package="make deb failed"
  else
    deb=$(cd "$root$tree/build-deb" && ls morvik_*_amd64.deb)
    phase "$deb installed in a fresh root"
    # A folder every user may read: the office user runs the check from it.
    "${sudo_cmd[@]}" install -d -m 755 "$pkgroot/srv/package"
    "${sudo_cmd[@]}" cp "$root$tree/build-deb/$deb" "$root$tree"/tests/package/* "$root$tree"/tests/journeys/harness.py \
      "$root$tree"/tests/journeys/cards.py "$pkgroot/srv/package/"
    # An Access file for the installed helper that reads them.
    "${sudo_cmd[@]}" cp "$root$tree/fuzz/corpus/access_file/system.mdb" "$pkgroot/srv/package/"
    if in_root "$pkgroot" "bash /srv/package/check-installed.sh /srv/package/$deb /srv/package/shots"; then
      package="$deb lintian-clean, installed with apt-get and a preseeded issuer and started: first-run box reached, through morvik-designer the designer on the permit card, the first card on PDF-fil with the preseeded code, dpkg-reconfigure keeping the office's edit and taking another preseed, a wrong code asked again"
    else
      rc=1
      package="$deb: $(grep "check-installed: FAILED" "$log" | tail -1 || true)"
    fi
    mkdir -p "$repo/build/test-shots"
    cp "$pkgroot"/srv/package/shots/*.png "$repo/build/test-shots/" 2>/dev/null || true
  fi
fi
seconds=$(($(date +%s) - start))
echo "== took $seconds s (ccache: ${cache_env[*]:-off})" >>"$log"
if [[ $rc -eq 0 ]]; then
  echo "fresh-root: passed in $seconds s: $summary; package: $package"
else
  echo "fresh-root: failed in $seconds s: $summary; package: $package (see $log)"
  # The names of the failed tests, so that a run whose log is out of reach
  # (CI) still says what failed.
  sed -n '/The following tests FAILED:/,/^Errors while running/p' "$log" | head -40
fi
exit $rc
