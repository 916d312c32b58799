#!/bin/sh
# compile-new-set.sh COMPILE...: runs a compile; one that builds a precompiled header set (-o
# *.gch) first removes the set built before. ccache takes a set found beside its header as one
# the compile uses, so the new set's cache key would hold the old set's checksum: the key would
# differ from a fresh clone's, and GCC, which never builds a set byte for byte the same, would
# give every unit using it a new checksum and a cache miss.
set -eu
previous=
for arg in "$@"; do
  if [ "$previous" = "-o" ]; then
    case $arg in *.gch) rm -f "$arg" ;; esac
  fi
  previous=$arg
done
exec "$@"
