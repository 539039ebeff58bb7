#!/bin/sh
# Starts Morvik 3 for its layout designer: the program logs in as usual and
# opens "Layouter..." (argument "Layouter"), in the same program folder as
# /usr/bin/morvik.
MORVIK_PROGRAM_FOLDER=${MORVIK_PROGRAM_FOLDER:-/var/lib/morvik}
export MORVIK_PROGRAM_FOLDER
exec /usr/lib/morvik/morvik Layouter "$@"
