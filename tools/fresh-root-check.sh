#!/usr/bin/env bash
# Runs the README's test command on a minimal Debian 12 as a new user has it, so that
# nothing the project needs can come from what this machine happens to have installed or
# cached: a debootstrap minbase root with only git and ca-certificates added, this
# checkout's HEAD cloned into it, and `./dev test` run there as root from a clean
# environment. Uncommitted changes are not part of the check.
#
# usage: sudo tools/fresh-root-check.sh [--keep] [COMMAND]   (COMMAND defaults to ./dev test)
#   --keep   leave the used root in place (its path is printed) to look into a failure
#
# Needs root (chroot, mounts) and debootstrap, which it installs when missing. The pristine
# root is cached as a tarball in $TAMREL_FRESH_ROOT_CACHE (default ~/.cache/tamrel-fresh-root);
# each run unpacks a new copy of it and removes the copy afterwards. Delete the tarball to
# start from a newer Debian. Takes several minutes: the root installs and builds everything.
set -euo pipefail

SRC="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CACHE="${TAMREL_FRESH_ROOT_CACHE:-${HOME:-/root}/.cache/tamrel-fresh-root}"
MIRROR="${TAMREL_FRESH_ROOT_MIRROR:-http://deb.debian.org/debian}"
SUITE=bookworm
EXTRA=git,ca-certificates   # what the README assumes a new user has: a way to clone
TARBALL="$CACHE/$SUITE-minbase-${EXTRA//,/-}.tar"

keep=0
if [ "${1:-}" = "--keep" ]; then keep=1; shift; fi
COMMAND="${1:-./dev test}"

[ "$(id -u)" -eq 0 ] || { echo "fresh-root-check: needs root (chroot and mounts)" >&2; exit 2; }
if ! command -v debootstrap >/dev/null; then
    echo "fresh-root-check: installing debootstrap"
    apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap >/dev/null
fi
mkdir -p "$CACHE"

if [ ! -f "$TARBALL" ]; then
    echo "fresh-root-check: building a $SUITE minbase root (cached in $TARBALL)"
    stage="$CACHE/stage"
    rm -rf --one-file-system "$stage"
    debootstrap --variant=minbase --include="$EXTRA" "$SUITE" "$stage" "$MIRROR" \
        >"$CACHE/debootstrap.log" 2>&1 || { tail -20 "$CACHE/debootstrap.log" >&2; exit 1; }
    # The package lists and downloaded archives are this machine's, not the new user's.
    rm -rf "$stage"/var/cache/apt/archives/*.deb "$stage"/var/lib/apt/lists/*
    tar -C "$stage" -cf "$TARBALL.tmp" .
    mv "$TARBALL.tmp" "$TARBALL"
    rm -rf --one-file-system "$stage"
fi

WORK="$(mktemp -d "$CACHE/run.XXXXXX")"
ROOTFS="$WORK/root"
LOG="$WORK/run.log"
mounted=()

# Processes still running inside the root (a wine server, a web server of a failed test)
# would keep its mounts busy; they are ours, found by their root directory.
stop_root_processes() {
    local pid root
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        root="$(readlink "/proc/$pid/root" 2>/dev/null)" || continue
        [ "$root" = "$ROOTFS" ] && kill -KILL "$pid" 2>/dev/null || true
    done
}

cleanup() {
    local rc=$? i busy=0
    stop_root_processes
    for (( i=${#mounted[@]}-1; i>=0; i-- )); do
        umount -R "${mounted[$i]}" 2>/dev/null || umount -R -l "${mounted[$i]}" 2>/dev/null || busy=1
    done
    # Never remove the copy while anything is still mounted in it: that would reach the host.
    if findmnt -rn -o TARGET | grep -q "^$ROOTFS"; then busy=1; fi
    if [ $busy -eq 1 ]; then
        echo "fresh-root-check: mounts left under $ROOTFS; not removing it" >&2
    elif [ $keep -eq 1 ]; then
        echo "fresh-root-check: root kept in $ROOTFS"
    else
        rm -rf --one-file-system "$WORK"
    fi
    exit $rc
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mount_into() {  # mount_into TARGET ARGS...: mounts and remembers it for the clean-up
    local target="$ROOTFS$1"; shift
    mkdir -p "$target"
    mount "$@" "$target"
    mounted+=("$target")
}

mkdir -p "$ROOTFS"
tar -C "$ROOTFS" -xf "$TARBALL"
commit="$(git -C "$SRC" rev-parse HEAD)"
git -C "$SRC" diff --quiet HEAD || echo "fresh-root-check: uncommitted changes are not checked"
git clone --quiet --no-hardlinks "$SRC" "$ROOTFS/root/tamrel"
git -C "$ROOTFS/root/tamrel" checkout --quiet --detach "$commit"
# A clone of a local checkout remembers its path as origin; the new user's would not.
git -C "$ROOTFS/root/tamrel" remote remove origin

mount_into /proc -t proc proc
mount_into /sys -t sysfs sysfs
# A slave copy: unmounting it afterwards cannot reach the host's own /dev mounts.
mount_into /dev --rbind --make-rslave /dev
cp -L /etc/resolv.conf "$ROOTFS/etc/resolv.conf"

echo "fresh-root-check: running '$COMMAND' on $(git -C "$SRC" log -1 --format='%h %s' "$commit")"
echo "fresh-root-check: log in $LOG"
rc=0
chroot "$ROOTFS" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "cd /root/tamrel && $COMMAND" </dev/null >"$LOG" 2>&1 || rc=$?
tail -25 "$LOG"
if [ $rc -eq 0 ]; then
    echo "fresh-root-check: '$COMMAND' passed on a fresh $SUITE root"
else
    echo "fresh-root-check: '$COMMAND' failed with exit code $rc" >&2
    cp "$LOG" "$CACHE/last-failure.log"
    echo "fresh-root-check: full log kept in $CACHE/last-failure.log" >&2
fi
exit $rc
