# The owner-drawn list and menus, the indent ruler's arithmetic and the artwork.
target_sources(mainwindow PRIVATE
    bidimode.h
    itemtext.h itemtext.cpp
    listitempainter.h listitempainter.cpp
    doclistdelegate.h doclistdelegate.cpp
    rulerarithmetic.h rulerarithmetic.cpp
    accesskeys.h accesskeys.cpp
    menupainter.h menupainter.cpp
    menustyle.h menustyle.cpp
)
set(_zorlant_images)
foreach(_i RANGE 0 47)
    if(_i LESS 10)
        list(APPEND _zorlant_images "images/0${_i}.png")
    else()
        list(APPEND _zorlant_images "images/${_i}.png")
    endif()
endforeach()
list(APPEND _zorlant_images images/image1.png images/zorlant.png)
# Pictures drawn by images/make-images.py.
qt_add_resources(mainwindow "artwork" PREFIX "/" FILES ${_zorlant_images})
