# Sourced by the build scripts. The compiler cache hits across clones and
# build folders: paths under the source root are hashed relative to it, the
# build folder written into the debug information is left out of the key,
# and the precompiled headers are accepted as the cache's manual asks.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
