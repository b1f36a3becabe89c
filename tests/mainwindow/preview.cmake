# Preview pages, page tabs and printing.
set(_pagetext "${CMAKE_CURRENT_SOURCE_DIR}/../print")
zorlant_add_qtest(NAME tst_previewpages SOURCES tst_previewpages.cpp previewfixture.h LIBS mainwindow TIMEOUT 60)
zorlant_add_qtest(NAME tst_previewevents SOURCES tst_previewevents.cpp previewfixture.h LIBS mainwindow TIMEOUT 60)
# The paper size is converted with the screen's resolution: once at 96, once at 120 pixels per inch.
zorlant_add_qtest(NAME tst_previewunits SOURCES tst_previewunits.cpp previewfixture.h LIBS mainwindow TIMEOUT 60)
zorlant_add_qtest(NAME tst_previewunits_120ppi SOURCES tst_previewunits.cpp previewfixture.h LIBS mainwindow TIMEOUT 60
    ENV "QT_ENABLE_HIGHDPI_SCALING=0" "QT_FONT_DPI=120")
foreach(_t tst_previewpages tst_previewevents tst_previewunits tst_previewunits_120ppi)
    target_include_directories(${_t} PRIVATE "${_pagetext}")
endforeach()
