#!/usr/bin/env bash
# Runs a command (a JUnit run of the lxb library) in the environment a test
# class needs; answers 77 (skip) when that environment cannot be made here.
#   lxb_env.sh MODE MULTIARCH -- COMMAND [ARG...]
# MULTIARCH is x86_64-linux-gnu or i386-linux-gnu. The command gets -D
# properties appended that tell the test what was made:
#   pam-wrapper  Linux-PAM wrapped by pam_wrapper, services on pam_matrix
#   no-pam       a private mount namespace in which libpam.so.0 cannot be loaded
#   unix-pam     a private mount namespace over a copy of /etc with throwaway
#                accounts and a service on pam_unix (root only)
#   users        a private mount namespace whose user database is a file the
#                test rewrites
set -uo pipefail
mode=$1 arch=$2
shift 2
[ "${1:-}" = "--" ] && shift
libdir=/usr/lib/$arch
skip() { echo "SKIP: $*"; exit 77; }

work=$(mktemp -d /tmp/lxb_env.XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

# Skips unless a private mount namespace can be made here.
need_namespace() {
  [ "$(id -u)" -eq 0 ] || skip "a private mount namespace needs root"
  unshare -m --propagation private true 2>/dev/null || skip "no private mount namespace here"
}

# Runs "$@" in a private mount namespace after the shell snippet $setup.
in_namespace() {
  unshare -m --propagation private bash -c "set -e; $setup"' ; exec "$@"' lxb_env "$@"
}

case $mode in
  pam-wrapper)
    wrapper=$libdir/libpam_wrapper.so
    matrix=$libdir/pam_wrapper/pam_matrix.so
    [ -e "$wrapper" ] && [ -e "$matrix" ] || skip "pam_wrapper for $arch is not installed"
    mkdir "$work/lib" "$work/services"
    ln -s "$wrapper" "$work/lib/libpam.so.0"
    printf '%s\n' 'alice:secret:lxb_matrix' 'carol:secret:lxb_elsewhere' 'dave:secret:lxb_verbose' > "$work/passdb"
    printf 'auth required %s passdb=%s\naccount required %s passdb=%s\n' \
      "$matrix" "$work/passdb" "$matrix" "$work/passdb" > "$work/services/lxb_matrix"
    printf 'auth required %s passdb=%s echo verbose\naccount required %s passdb=%s verbose\n' \
      "$matrix" "$work/passdb" "$matrix" "$work/passdb" > "$work/services/lxb_verbose"
    LD_LIBRARY_PATH=$work/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} PAM_WRAPPER=1 \
      PAM_WRAPPER_SERVICE_DIR=$work/services "$@" -Dlxb.pamMatrix=true
    ;;
  no-pam)
    need_namespace
    real=$(readlink -f "$libdir/libpam.so.0")
    [ -f "$real" ] || skip "no libpam.so.0 for $arch to hide"
    unset LD_LIBRARY_PATH
    setup="mount --bind /dev/null '$real'"
    in_namespace "$@" -Dlxb.pamHidden=true
    ;;
  unix-pam)
    need_namespace
    service=lxb-unix-$$
    password='Corr3ct-h0rse'
    cp -a /etc "$work/etc" || exit 1
    # Accounts and service exist only in the copy of /etc.
    setup="mount --bind '$work/etc' /etc
      useradd -M -d /home/lxbok$$ -s /bin/bash lxbok$$
      useradd -M -d /home/lxbexp$$ -s /bin/bash lxbexp$$
      useradd -M -d /home/lxblock$$ -s /bin/bash lxblock$$
      useradd -M -d /home/lxbnone$$ -s /bin/bash lxbnone$$
      printf '%s\n' 'lxbok$$:$password' 'lxbexp$$:$password' 'lxblock$$:$password' | chpasswd
      chage -E 0 lxbexp$$
      usermod -L lxblock$$
      passwd -q -d lxbnone$$
      printf 'auth required pam_unix.so nullok nodelay\naccount required pam_unix.so\n' > /etc/pam.d/$service"
    in_namespace "$@" -Dlxb.unixService=$service -Dlxb.unixPassword=$password \
      -Dlxb.unixOk=lxbok$$ -Dlxb.unixExpired=lxbexp$$ -Dlxb.unixLocked=lxblock$$ -Dlxb.unixEmpty=lxbnone$$
    ;;
  users)
    need_namespace
    grep '^root:' /etc/passwd > "$work/passwd"
    printf 'passwd: files\ngroup: files\nshadow: files\n' > "$work/nsswitch.conf"
    setup="mount --bind '$work/passwd' /etc/passwd; mount --bind '$work/nsswitch.conf' /etc/nsswitch.conf"
    in_namespace "$@" -Dlxb.passwd="$work/passwd"
    ;;
  *)
    echo "lxb_env.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac
