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
# each run unpacks a new copy of it and removes the copy afterwards. The output of the last
# run stays in last-run.log there. Delete the tarball to start from a newer Debian. Takes
# several minutes: the root installs and builds everything.
set -euo pipefail

SRC="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CACHE="${TAMREL_FRESH_ROOT_CACHE:-${HOME:-/root}/.cache/tamrel-fresh-root}"
SUITE=bookworm
EXTRA=git,ca-certificates  # what the README assumes a new user has: a way to clone
TARBALL="$CACHE/$SUITE-minbase-${EXTRA//,/-}.tar"
LOG="$CACHE/last-run.log"
ROOTFS=""      # the copy in use, empty before it exists
KEEP=0         # 1: leave the copy in place
MOUNTED=()     # mount points inside the copy, in mounting order

say() { echo "fresh-root-check: $*"; }
fail() { echo "fresh-root-check: $*" >&2; exit 2; }

# The Debian mirror this machine's apt uses (deb822 or one-line sources).
apt_mirror() {
    local uri
    uri="$(awk '/^Types:/ {deb = ($0 ~ /(^|[ \t])deb([ \t]|$)/)} deb && /^URIs:/ {print $2; exit}' \
        /etc/apt/sources.list.d/debian.sources 2>/dev/null)"
    [ -n "$uri" ] || uri="$(awk '$1 == "deb" && $2 !~ /^\[/ && $3 !~ /-(security|updates)$/ {print $2; exit}' \
        /etc/apt/sources.list 2>/dev/null)"
    echo "$uri"
}

ensure_tarball() {
    [ -f "$TARBALL" ] && return 0
    local mirror stage="$CACHE/stage"
    mirror="${TAMREL_FRESH_ROOT_MIRROR:-$(apt_mirror)}"
    [ -n "$mirror" ] || fail "no Debian mirror in apt's sources; set TAMREL_FRESH_ROOT_MIRROR"
    say "building a $SUITE minbase root from $mirror (cached in $TARBALL)"
    rm -rf --one-file-system "$stage"
    debootstrap --variant=minbase --include="$EXTRA" "$SUITE" "$stage" "$mirror" \
        >"$CACHE/debootstrap.log" 2>&1 || { tail -20 "$CACHE/debootstrap.log" >&2; exit 1; }
    # The package lists and downloaded archives are this machine's, not the new user's.
    rm -rf "$stage"/var/cache/apt/archives/*.deb "$stage"/var/lib/apt/lists/*
    tar -C "$stage" -cf "$TARBALL.tmp" .
    mv "$TARBALL.tmp" "$TARBALL"
    rm -rf --one-file-system "$stage"
}

# Processes still running inside the copy (a wine server, the web server of a failed test)
# would keep its mounts busy; they are the check's own, found by their root directory.
stop_root_processes() {
    local pid root
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        root="$(readlink "/proc/$pid/root" 2>/dev/null)" || continue
        [ "$root" = "$ROOTFS" ] && kill -KILL "$pid" 2>/dev/null || true
    done
}

cleanup() {
    local rc=$? i busy=0
    [ -n "$ROOTFS" ] || exit $rc
    stop_root_processes
    for (( i=${#MOUNTED[@]}-1; i>=0; i-- )); do
        umount -R "${MOUNTED[$i]}" 2>/dev/null || umount -R -l "${MOUNTED[$i]}" 2>/dev/null || busy=1
    done
    # Never remove the copy while anything is still mounted in it: that would reach the host.
    if findmnt -rn -o TARGET | grep -qF "$ROOTFS/"; then busy=1; fi
    if [ $busy -eq 1 ]; then
        echo "fresh-root-check: mounts left under $ROOTFS; not removing it" >&2
    elif [ $KEEP -eq 1 ]; then
        say "root kept in $ROOTFS"
    else
        rm -rf --one-file-system "$(dirname "$ROOTFS")"
    fi
    exit $rc
}

mount_into() {  # mount_into TARGET ARGS...: mounts and remembers it for the clean-up
    local target="$ROOTFS$1"; shift
    mkdir -p "$target"
    mount "$@" "$target"
    MOUNTED+=("$target")
}

main() {
    if [ "${1:-}" = "--keep" ]; then KEEP=1; shift; fi
    local command="${1:-./dev test}" commit rc=0
    [ "$(id -u)" -eq 0 ] || fail "needs root (chroot and mounts)"
    if ! command -v debootstrap >/dev/null; then
        say "installing debootstrap"
        apt-get update -q >/dev/null
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap >/dev/null
    fi
    mkdir -p "$CACHE"
    ensure_tarball

    trap cleanup EXIT
    trap 'exit 130' INT TERM
    ROOTFS="$(mktemp -d "$CACHE/run.XXXXXX")/root"
    mkdir -p "$ROOTFS"
    tar -C "$ROOTFS" -xf "$TARBALL"
    commit="$(git -C "$SRC" rev-parse HEAD)"
    git -C "$SRC" diff --quiet HEAD || say "uncommitted changes are not checked"
    git clone --quiet --no-hardlinks "$SRC" "$ROOTFS/root/tamrel"
    git -C "$ROOTFS/root/tamrel" checkout --quiet --detach "$commit"
    # A clone of a local checkout remembers its path as origin; the new user's would not.
    git -C "$ROOTFS/root/tamrel" remote remove origin

    mount_into /proc -t proc proc
    mount_into /sys -t sysfs sysfs
    # A slave copy: unmounting it afterwards cannot reach the host's own /dev mounts.
    mount_into /dev --rbind --make-rslave /dev
    cp -L /etc/resolv.conf "$ROOTFS/etc/resolv.conf"

    say "running '$command' on $(git -C "$SRC" log -1 --format='%h %s' "$commit")"
    say "output in $LOG"
    chroot "$ROOTFS" /usr/bin/env -i HOME=/root TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c "cd /root/tamrel && $command" </dev/null >"$LOG" 2>&1 || rc=$?
    tail -25 "$LOG"
    if [ $rc -eq 0 ]; then
        say "'$command' passed on a fresh $SUITE root"
    else
        echo "fresh-root-check: '$command' failed with exit code $rc (see $LOG)" >&2
    fi
    return $rc
}

# The whole script is read before it runs, so editing the checkout meanwhile cannot change it.
main "$@"
exit $?
