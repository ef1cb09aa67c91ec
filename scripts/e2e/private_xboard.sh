# Sourced by the scripts that start xboard. xboard reads (and, when told to, writes) the settings file that
# /etc/xboard/xboard.conf names, "~/.xboardrc", and takes "~" from the password file, not from HOME: with a
# private HOME it would still read the settings of whoever ran xboard by hand on the machine.
#
# private_xboard HOME [SOURCE TARGET]...  sets the array xboard_run to a command prefix that starts a program in
# a private mount namespace in which /etc/xboard/xboard.conf is a copy (HOME/xboard.conf) naming HOME/.xboardrc,
# and each SOURCE is bind-mounted over its TARGET. The program keeps the PID of the prefix (each step execs
# the next), so setsid, killing its process group and waiting for it work as for a plain start. Where a
# private mount namespace is not allowed, xboard_run only sets the environment and xboard_private is "no".
# The prefix sets XDG_RUNTIME_DIR to HOME/run: without it xboard's sound library leaves a pulse-* folder in
# the temporary folder at every start.
private_xboard() {
  local home="$1" conf=/etc/xboard/xboard.conf
  shift
  local mounts=("$@")
  xboard_private=no
  mkdir -p "$home"
  mkdir -p -m 700 "$home/run"
  xboard_run=(env XDG_RUNTIME_DIR="$home/run")
  if [ -f "$conf" ]; then
    local settings
    settings="$(printf '%s' "$home/.xboardrc" | sed 's/[#&\\]/\\&/g')"
    sed "s#~/\\.xboardrc#$settings#g" "$conf" >"$home/xboard.conf" || return 0
    mounts+=("$home/xboard.conf" "$conf")
  fi
  [ "${#mounts[@]}" -gt 0 ] || return 0
  # The mounts are made in the new namespace, then the program replaces the shell.
  local script='while [ "$1" != -- ]; do mount --bind "$1" "$2" || exit 125; shift 2; done; shift; exec "$@"'
  unshare -m sh -c "$script" sh "${mounts[@]}" -- true 2>/dev/null || return 0
  xboard_run+=(unshare -m sh -c "$script" sh "${mounts[@]}" --)
  xboard_private=yes
}
