# Run as: cmake -DGRAPH=<quorvin-layers.cmake> -DSOURCE_ROOT=<src> -P LayerCheck.cmake
#
# Each library is one folder. A file of library L may include "dir/Header.h" (a path from
# SOURCE_ROOT) only when the library of "dir" is L itself or one that L links, directly or
# through the libraries it links. Names that are no library of ours (Qt, Boost) are skipped,
# and so are includes of folders that no library owns.
cmake_minimum_required(VERSION 3.25)

include(${GRAPH})

# Folder (relative to SOURCE_ROOT) -> library.
foreach(lib IN LISTS LIBRARIES)
  file(RELATIVE_PATH rel ${SOURCE_ROOT} ${FOLDER_${lib}})
  set(LIB_OF_${rel} ${lib})
  set(FOLDER_REL_${lib} ${rel})
endforeach()

# Everything a library may use: itself and the closure of what it links. `cyclic` is set when
# the library is reached again through its own dependencies.
function(reach lib out cyclic)
  set(seen ${lib})
  set(queue ${lib})
  set(loop FALSE)
  while(queue)
    list(POP_FRONT queue current)
    foreach(dep IN LISTS DEPS_${current})
      if(dep STREQUAL lib)
        set(loop TRUE)
      endif()
      if(DEFINED FOLDER_${dep} AND NOT dep IN_LIST seen)
        list(APPEND seen ${dep})
        list(APPEND queue ${dep})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
  set(${cyclic} ${loop} PARENT_SCOPE)
endfunction()

set(failures "")
foreach(lib IN LISTS LIBRARIES)
  reach(${lib} allowed cyclic)
  if(cyclic)
    string(APPEND failures "${lib} depends on itself through the libraries it links\n")
  endif()
  file(GLOB files LIST_DIRECTORIES false ${FOLDER_${lib}}/*.h ${FOLDER_${lib}}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      get_filename_component(dir ${header} DIRECTORY)
      if(dir STREQUAL "" OR NOT DEFINED LIB_OF_${dir})
        continue()
      endif()
      set(used ${LIB_OF_${dir}})
      if(NOT used IN_LIST allowed)
        file(RELATIVE_PATH shown ${SOURCE_ROOT}/.. ${file})
        list(REMOVE_ITEM allowed ${lib})
        string(REPLACE ";" " " may "${allowed}")
        string(APPEND failures
               "${shown} includes \"${header}\" of library ${used}, which ${lib} does not link"
               " (it may use: ${may})\n")
        list(APPEND allowed ${lib})
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  # NOTICE prints the lines as they are (FATAL_ERROR would re-wrap the paths).
  message(NOTICE "${failures}")
  message(FATAL_ERROR "Layer check: the includes above go against the declared dependencies. "
                      "Link the library in its CMakeLists.txt when the dependency is meant (it "
                      "must stay one-way), else move the code.")
endif()
list(LENGTH LIBRARIES count)
message(STATUS "Layer check: the includes of ${count} libraries follow their dependencies")
