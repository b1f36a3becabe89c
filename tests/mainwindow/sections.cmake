# The sections, reading and saving commands and their helpers.
zorlant_add_qtest(NAME tst_sections_order SOURCES tst_sections_order.cpp LIBS mainwindow)
zorlant_add_qtest(NAME tst_reading_typeahead SOURCES tst_reading_typeahead.cpp LIBS mainwindow)
zorlant_add_qtest(NAME tst_saving_name SOURCES tst_saving_name.cpp LIBS mainwindow)
zorlant_add_qtest(NAME tst_sections SOURCES tst_sections.cpp zipfolder.h LIBS mainwindow TIMEOUT 60)
zorlant_add_qtest(NAME tst_reading SOURCES tst_reading.cpp zipfolder.h LIBS mainwindow TIMEOUT 60)
zorlant_add_qtest(NAME tst_saving SOURCES tst_saving.cpp zipfolder.h LIBS mainwindow TIMEOUT 60)
