# Debian's hardening flags for the native Linux build, as dpkg-buildflags gives them with every hardening
# feature on: stack protector, _FORTIFY_SOURCE, format checks, full RELRO (relro and bindnow), and
# -fcf-protection where the compiler has it and dpkg-buildflags does not add it itself (Debian 12's does not).
# The build type keeps choosing optimisation and debug information, so -O2 and -g from dpkg-buildflags are
# left out; so is dpkg-buildflags' -ffile-prefix-map, which maps the directory the build runs in
# (cmake/reproducible.cmake maps the source and build trees themselves). The Windows build, and the sanitizer
# and fuzz builds (which set their own flags and pass -DVK6_HARDENING=OFF), go without.
include(CheckCCompilerFlag)
include(CheckCXXCompilerFlag)

function(vk6_dpkg_buildflags name out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${VK6_DPKG_BUILDFLAGS} --get ${name}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${name} failed (${status})")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(O[0-9sgz]?|g[0-9]?|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

function(vk6_add_hardening)
  find_program(VK6_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT VK6_DPKG_BUILDFLAGS)
    message(STATUS "Hardening: dpkg-buildflags not found, building without Debian's hardening flags")
    return()
  endif()
  vk6_dpkg_buildflags(CPPFLAGS cppflags)
  vk6_dpkg_buildflags(LDFLAGS ldflags)
  foreach(lang C CXX)
    vk6_dpkg_buildflags(${lang}FLAGS flags)
    list(APPEND flags ${cppflags})
    if(NOT "-fcf-protection" IN_LIST flags)
      if(lang STREQUAL C)
        check_c_compiler_flag(-fcf-protection VK6_C_HAS_CF_PROTECTION)
        set(has_cf ${VK6_C_HAS_CF_PROTECTION})
      else()
        check_cxx_compiler_flag(-fcf-protection VK6_CXX_HAS_CF_PROTECTION)
        set(has_cf ${VK6_CXX_HAS_CF_PROTECTION})
      endif()
      if(has_cf)
        list(APPEND flags -fcf-protection)
      endif()
    endif()
    foreach(flag IN LISTS flags)
      if(flag MATCHES "^-D_FORTIFY_SOURCE")
        # glibc warns (an error here) when _FORTIFY_SOURCE meets an unoptimised build.
        add_compile_options("$<$<AND:$<COMPILE_LANGUAGE:${lang}>,$<NOT:$<CONFIG:Debug>>>:${flag}>")
      else()
        add_compile_options("$<$<COMPILE_LANGUAGE:${lang}>:${flag}>")
      endif()
    endforeach()
    set(summary_${lang} "${flags}")
  endforeach()
  add_link_options(${ldflags})
  list(JOIN summary_CXX " " cxx)
  list(JOIN ldflags " " ld)
  message(STATUS "Hardening: ${cxx}; linking with ${ld}")
endfunction()
