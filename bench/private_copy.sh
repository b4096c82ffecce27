# Sourced by the benchmark scripts that run the program whole: a copy of
# $program in a private directory with an empty configuration, so that the
# runs leave the built program and the user's settings alone; the directory
# ($work, the current one afterwards) goes when the script ends.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/tessary"
mkdir "$work/config"
export XDG_CONFIG_HOME="$work/config"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
cd "$work"
