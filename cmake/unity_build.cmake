# mavrel_unity_build(<directory>): every library and executable defined in
# the directory and below it compiles its C++ sources eight to a unit.
#
# CMake's own unity build includes each source by its absolute path, so the
# units of two clones in different folders differ, and so does __FILE__ in
# every assertion: a clone elsewhere found few of them in ccache. These
# units include their sources by paths relative to themselves.

set(MAVREL_UNITY_SIZE 8)

function(mavrel_unity_target target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  get_target_property(sources ${target} SOURCES)
  set(own "")
  foreach(source IN LISTS sources)
    get_source_file_property(generated ${source} DIRECTORY ${source_dir} GENERATED)
    if(source MATCHES "\\.cpp$" AND NOT generated)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
      list(APPEND own ${source})
    endif()
  endforeach()
  # A source listed twice is compiled once, as CMake does.
  list(REMOVE_DUPLICATES own)
  if(NOT own)
    return()
  endif()

  set(unit_dir ${binary_dir}/unity)
  set(units "")
  list(LENGTH own count)
  foreach(first RANGE 0 ${count} ${MAVREL_UNITY_SIZE})
    if(first EQUAL count)
      break()
    endif()
    list(SUBLIST own ${first} ${MAVREL_UNITY_SIZE} members)
    set(content "")
    foreach(source IN LISTS members)
      file(RELATIVE_PATH relative ${unit_dir} ${source})
      string(APPEND content "#include \"${relative}\"\n")
    endforeach()
    list(LENGTH units n)
    set(unit ${unit_dir}/${target}_${n}.cpp)
    # Written only when its text changes: configuring again rebuilds nothing.
    file(CONFIGURE OUTPUT ${unit} CONTENT "${content}" @ONLY)
    list(APPEND units ${unit})
  endforeach()

  set_source_files_properties(${own} DIRECTORY ${source_dir} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${units})
endfunction()

function(mavrel_unity_build directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    mavrel_unity_target(${target})
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    mavrel_unity_build(${subdirectory})
  endforeach()
endfunction()
