# Sourced by the build scripts: compiles through ccache when it is installed.
# Paths under the checkout are hashed relative to it, so a fresh clone of
# the same commit, wherever it lies, reuses what an earlier build compiled.
KVM_CMAKE_CACHE_ARGS=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$(pwd)"
  export CCACHE_NOHASHDIR=1
  # Depend mode: a miss compiles at once and takes the included files from
  # the compiler's own dependency list, instead of running the preprocessor
  # first to look again (half a second per file on a cold cache).
  export CCACHE_DEPEND=1
  KVM_CMAKE_CACHE_ARGS=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# The generated content (effect frames, pictures, the sample song) is kept
# the same way, keyed by the generator sources that draw it.
KVM_CMAKE_CACHE_ARGS+=(-DKVM_CONTENT_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/kalvimo2017-content")
