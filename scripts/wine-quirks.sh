# shellcheck shell=sh
# Sourced by scripts/wine-env.sh and scripts/datahost (beside whose copy in
# the build tree the build puts one of this too) before they run Wine:
# what Debian 13's Wine 10 needs of the environment, and Debian 12's Wine 8
# takes as well.
#
# Wine 10 dies before it runs anything whenever TMPDIR is set, to any
# directory, /tmp itself included: `TMPDIR=/tmp wine cmd /c exit` ends with
# glibc's "free(): invalid pointer" or a segmentation fault (exit status 134
# or 139) from its Unix side, which looks for its server's directory there;
# Wine 8 does not look at it. Neither Wine nor the Windows programs need it,
# and a server started with it would not be found by programs started
# without it, so nothing that runs Wine here gets it.
unset TMPDIR
# None of the programs run here opens a window. Wine 10 still tries its
# Wayland driver when its server starts, and outside a desktop session (an
# empty environment, a fresh machine's shell) libwayland then prints
# "error: XDG_RUNTIME_DIR is invalid or not set in the environment." over the
# output; without the driver Wine goes on as Wine 8 does.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winewayland.drv=d"
