# The version being built has its entry in the AppStream releases and tops the Debian
# changelog, so that neither tells of an older version.
# cmake -DVERSION=<x.y.z> -DMETAINFO=<file> -DCHANGELOG=<file> -P check-releases.cmake
file(READ ${METAINFO} metainfo)
string(FIND "${metainfo}" "<release version=\"${VERSION}\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${METAINFO} has no release ${VERSION}")
endif()
file(STRINGS ${CHANGELOG} first LIMIT_COUNT 1)
if(NOT first MATCHES "^orvane \\(${VERSION}-1\\) ")
  message(FATAL_ERROR "${CHANGELOG} starts with \"${first}\", not orvane (${VERSION}-1)")
endif()
