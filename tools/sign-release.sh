#!/bin/bash
# Makes a release folder ready for the real-money update, run from the source folder:
#
#   bash tools/sign-release.sh <release folder> <private key> <release> <site folder>
#
# <release folder> holds the installation as players get it (a copy of build/stage/ with the
# operator's update_key.pem and casino-ca.pem), <private key> the operator's Ed25519 key (PEM),
# <release> the release's number (a decimal, higher than the release the players have).
# It writes <release folder>/release.txt with the number, the update lists (srvmap.lst for the
# info server, filemap.lst, modstatus.lst) into the release folder, and into <site folder> what
# the FTP sites serve: every file packed ("<name>.zpk") and its signature ("<name>.sig": the
# release, a newline, then the Ed25519 signature over "casino update\n<release>\n<name>\n"
# followed by the file's bytes). The launcher installs a file only when its signature holds for
# the name it is installed under and for a release no older than the installed one.
# FVLISTS names the list tool when the build is not in build/.
set -euo pipefail

if [ $# -ne 4 ]; then
  echo "usage: bash tools/sign-release.sh <release folder> <private key> <release> <site folder>" >&2
  exit 2
fi
release_folder=$1
key=$2
release=$3
site=$4
fvlists=${FVLISTS:-build/tools/fvlists}
manifest=data/install_manifest.txt

# Written as the launcher writes it back when it checks a signature: no leading zero.
if ! [[ $release =~ ^(0|[1-9][0-9]{0,8})$ ]]; then
  echo "sign-release: the release must be a decimal number without leading zeros, not \"$release\"" >&2
  exit 2
fi
for need in "$release_folder/" "$key" "$manifest" "$fvlists"; do
  if [ ! -e "$need" ]; then
    echo "sign-release: $need is missing (run from the source folder after a build)" >&2
    exit 1
  fi
done
release_folder=$(cd "$release_folder" && pwd)
mkdir -p "$site"
site=$(cd "$site" && pwd)
case "$site/" in
  "$release_folder"/*)
    echo "sign-release: the site folder must lie outside the release folder" >&2
    exit 1
    ;;
esac

printf '%s\n' "$release" >"$release_folder/release.txt"
"$fvlists" "$release_folder" "$manifest" --packed-out "$site"

message=$(mktemp)
signature=$(mktemp)
trap 'rm -f "$message" "$signature"' EXIT
count=0
while IFS= read -r -d '' packed; do
  name=${packed#"$site"/}
  name=${name%.zpk}
  {
    printf 'casino update\n%s\n%s\n' "$release" "$name"
    cat "$release_folder/$name"
  } >"$message"
  openssl pkeyutl -sign -rawin -inkey "$key" -in "$message" -out "$signature"
  {
    printf '%s\n' "$release"
    cat "$signature"
  } >"$site/$name.sig"
  count=$((count + 1))
done < <(find "$site" -type f -name '*.zpk' -print0)

echo "sign-release: release $release, $count files signed into $site;" \
  "give $release_folder/srvmap.lst (with the sites' FileFtps chunk) to the info server"
