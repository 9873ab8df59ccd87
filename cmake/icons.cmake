# The window's icon as PNGs, rendered at build time from the drawings in packaging/icons: vk6update.svg from
# 32 px up, and at 16 and 24 px the simplified vk6update-16.svg and vk6update-24.svg, drawn on those pixel
# grids so that they stay sharp and legible. rsvg-convert (librsvg2-bin) writes no date, text or other
# metadata into a PNG, so two builds give the same files. The window embeds some of them (app/), the
# Debian package installs all of them into the hicolor theme (packaging/).
set(VK6_ICON_SIZES 16 24 32 48 64 128 256)
set(VK6_ICON_DIR ${PROJECT_BINARY_DIR}/icons)
set(VK6_ICON_SOURCE_DIR ${PROJECT_SOURCE_DIR}/packaging/icons)
find_program(VK6_RSVG_CONVERT rsvg-convert REQUIRED)

set(VK6_ICON_FILES)
foreach(size ${VK6_ICON_SIZES})
  set(drawing ${VK6_ICON_SOURCE_DIR}/vk6update-${size}.svg)
  if(NOT EXISTS ${drawing})
    set(drawing ${VK6_ICON_SOURCE_DIR}/vk6update.svg)
  endif()
  set(png ${VK6_ICON_DIR}/vk6update-${size}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VK6_ICON_DIR}
    COMMAND ${VK6_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${drawing}
    DEPENDS ${drawing}
    COMMENT "Rendering the ${size} px icon")
  list(APPEND VK6_ICON_FILES ${png})
endforeach()
add_custom_target(vk6_icons ALL DEPENDS ${VK6_ICON_FILES})

# Windows: the same PNGs as the program's own icon (the .exe's icon resource, app/vk6update.rc.in), the
# small sizes as bitmaps and 256 px as PNG, as Windows' icons hold them (icotool from icoutils).
if(WIN32)
  find_program(VK6_ICOTOOL icotool REQUIRED)
  set(VK6_ICO_FILE ${VK6_ICON_DIR}/vk6update.ico)
  set(ico_inputs)
  foreach(size 16 24 32 48 64)
    list(APPEND ico_inputs ${VK6_ICON_DIR}/vk6update-${size}.png)
  endforeach()
  add_custom_command(
    OUTPUT ${VK6_ICO_FILE}
    COMMAND ${VK6_ICOTOOL} --create --output=${VK6_ICO_FILE} ${ico_inputs}
            --raw=${VK6_ICON_DIR}/vk6update-256.png
    DEPENDS ${VK6_ICON_FILES}
    COMMENT "Packing the Windows icon")
  add_custom_target(vk6_ico ALL DEPENDS ${VK6_ICO_FILE})
endif()
