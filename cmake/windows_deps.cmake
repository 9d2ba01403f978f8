# Dependencies of the Windows cross build, as the same targets the Linux build
# gets from find_package: the header-only libraries come from the host's
# Debian packages (they are platform-neutral), SQLite from its amalgamation.
set(MAVREL_SQLITE_DIR "" CACHE PATH "Directory holding sqlite3.c and sqlite3.h")
if(NOT EXISTS "${MAVREL_SQLITE_DIR}/sqlite3.c")
  message(FATAL_ERROR "MAVREL_SQLITE_DIR must hold the SQLite amalgamation (scripts/build-windows.sh makes it)")
endif()

# Expose only these host header trees, never /usr/include as a whole.
set(_hdr ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${_hdr})
foreach(dir boost fmt tl)
  if(NOT EXISTS ${_hdr}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${_hdr}/${dir} SYMBOLIC)
  endif()
endforeach()

# On Linux these headers sit in /usr/include, which every target sees; give
# every target of the cross build the same view.
include_directories(SYSTEM ${_hdr})
add_compile_definitions(_WIN32_WINNT=0x0A00 WIN32_LEAN_AND_MEAN NOMINMAX FMT_HEADER_ONLY
  BOOST_JSON_NO_LIB BOOST_URL_NO_LIB BOOST_ALL_NO_LIB)

add_library(mavrel_win_headers INTERFACE)
target_link_libraries(mavrel_win_headers INTERFACE ws2_32 mswsock)
add_library(Boost::headers ALIAS mavrel_win_headers)
add_library(fmt::fmt ALIAS mavrel_win_headers)

# Boost.JSON and Boost.URL compiled once from their single-source forms.
add_library(mavrel_boost_libs STATIC ${CMAKE_SOURCE_DIR}/cmake/boost_libs.cpp)
target_link_libraries(mavrel_boost_libs PUBLIC mavrel_win_headers)
add_library(Boost::json ALIAS mavrel_boost_libs)
add_library(Boost::url ALIAS mavrel_boost_libs)

enable_language(C)
add_library(mavrel_sqlite3 STATIC ${MAVREL_SQLITE_DIR}/sqlite3.c)
target_include_directories(mavrel_sqlite3 SYSTEM PUBLIC ${MAVREL_SQLITE_DIR})
target_compile_definitions(mavrel_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION
                                                   SQLITE_ENABLE_FTS5)
add_library(SQLite::SQLite3 ALIAS mavrel_sqlite3)
