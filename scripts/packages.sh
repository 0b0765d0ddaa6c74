# Sourced by the set-up scripts: the Debian packages the build and the tests
# need (acl, attr, e2fsprogs and libcap2-bin: the tests give files ACLs,
# attributes, file flags and capabilities as a user would; util-linux: they
# lock files with the flock command), and a function that installs those of
# its arguments that are missing (apt-get as root, sudo apt-get otherwise).
zonaris_packages=(cmake ninja-build g++ qt6-base-dev qt6-multimedia-dev libgtest-dev libgmock-dev
                  libbenchmark-dev libgl-dev qt6-qpa-plugins fonts-dejavu-core openssl acl attr
                  e2fsprogs libcap2-bin util-linux)

install_missing_packages() {
  local p missing=() sudo=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}
