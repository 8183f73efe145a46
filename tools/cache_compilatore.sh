# Sourced by the build scripts. Paths under the source root are hashed
# relative to it, the build folder written into the debug information is left
# out of the key, and the precompiled headers are accepted as the cache's
# manual asks. The units that use a precompiled header still miss in a new
# build folder: the cache keys them on the header's bytes, which differ in
# every build.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
