# Sourced by the scripts.

# print_elapsed NAME START: prints how long NAME took since START, a value of $SECONDS.
print_elapsed() {
  local elapsed=$((SECONDS - $2))
  printf 'timed: %s took %d min %02d s\n' "$1" $((elapsed / 60)) $((elapsed % 60))
}

# timed NAME COMMAND...: runs COMMAND (a program, or a function of the script that checks its
# own failures: errexit is off inside it) and prints how long it took; returns its status.
timed() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  print_elapsed "$name" "$start"
  return "$status"
}
