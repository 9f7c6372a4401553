#!/bin/sh
# The guides state the version that the build gives the DLL, the tools and the
# package, and name no other one wherever they show a version.
#   readme_version.sh VERSION GUIDE...
set -eu
version=$1
shift
status=0
for guide in "$@"; do
  if ! grep -q -E "^(Version|版本) $version( |\$)" "$guide"; then
    echo "$guide: no line stating the version $version"
    status=1
  fi
  others=$(grep -o -E '(Version |版本 |DATA-|DATA\.dll |datahost |statfile )[0-9]+\.[0-9]+\.[0-9]+' "$guide" |
           grep -v -F -x -e "Version $version" -e "版本 $version" -e "DATA-$version" -e "DATA.dll $version" \
                         -e "datahost $version" -e "statfile $version" || true)
  if [ -n "$others" ]; then
    echo "$guide names another version than $version:"
    echo "$others"
    status=1
  fi
done
exit $status
