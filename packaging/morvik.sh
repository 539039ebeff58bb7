#!/bin/sh
# Starts Morvik 3 in its program folder /var/lib/morvik, which the members
# of the group "morvik" share (the register, the ini file, layouts and the
# office's other files live there). MORVIK_PROGRAM_FOLDER, when set, names
# another folder.
MORVIK_PROGRAM_FOLDER=${MORVIK_PROGRAM_FOLDER:-/var/lib/morvik}
export MORVIK_PROGRAM_FOLDER
exec /usr/lib/morvik/morvik "$@"
