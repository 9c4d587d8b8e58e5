# A change of the table configures the build again.
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/architectures.txt)

# inventory_architecture(COLUMN VALUE) sets inventory_debian,
# inventory_uname, inventory_qemu_user,
# inventory_static_pie, inventory_suite, inventory_seccomp,
# inventory_packages and inventory_old_mmap from the row
# of architectures.txt whose COLUMN (one of those names, without the
# prefix) is VALUE, and leaves them unset where no row is.
function(inventory_architecture column value)
  set(names debian uname qemu_user static_pie suite seccomp packages old_mmap)
  list(FIND names ${column} index)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/architectures.txt rows REGEX "^architecture ")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE " +" ";" fields "${row}")
    list(POP_FRONT fields)
    list(GET fields ${index} found)
    if(found STREQUAL value)
      foreach(name field IN ZIP_LISTS names fields)
        set(inventory_${name} ${field} PARENT_SCOPE)
      endforeach()
    endif()
  endforeach()
endfunction()

# inventory_seccomp_architectures(VARIABLE) sets VARIABLE to
# DEBIAN=SECCOMP=OLD_MMAP for every row: the filters that src/app/seccomp
# holds, and what the generator needs to know of each.
function(inventory_seccomp_architectures variable)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/architectures.txt rows REGEX "^architecture ")
  set(pairs "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE " +" ";" fields "${row}")
    list(GET fields 1 debian)
    list(GET fields 6 seccomp)
    list(GET fields 8 old_mmap)
    list(APPEND pairs ${debian}=${seccomp}=${old_mmap})
  endforeach()
  set(${variable} ${pairs} PARENT_SCOPE)
endfunction()
