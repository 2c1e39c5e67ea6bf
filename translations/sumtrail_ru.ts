<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>MainWindow</name>
    <message>
        <source>Images (%1);;All files (*)</source>
        <translation>Изображения (%1);;Все файлы (*)</translation>
    </message>
    <message>
        <source>Choose a photo of the receipt</source>
        <translation>Выберите фото чека</translation>
    </message>
    <message>
        <source>MainWindow</source>
        <translation>sumtrail</translation>
    </message>
    <message>
        <source>Store</source>
        <translation>Магазин</translation>
    </message>
    <message>
        <source>Check type</source>
        <translation>Тип чека</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Текст</translation>
    </message>
    <message>
        <source>Image (OCR)</source>
        <translation>Фото чека</translation>
    </message>
    <message>
        <source>Check content</source>
        <translation>Текст чека</translation>
    </message>
    <message>
        <source>Path to image: </source>
        <translation>Путь к фото: </translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Выбрать</translation>
    </message>
    <message>
        <source>Here is recognised check text. Please, edit it if something&apos;s wrong:</source>
        <translation>Распознанный текст чека. Исправьте, если что-то не так:</translation>
    </message>
    <message>
        <source>Parse</source>
        <translation>Разобрать</translation>
    </message>
    <message>
        <source>sumtrail</source>
        <translation>sumtrail</translation>
    </message>
    <message>
        <source>Open store module folder</source>
        <translation>Открыть папку модулей магазинов</translation>
    </message>
    <message>
        <source>Reload store modules</source>
        <translation>Перечитать модули магазинов</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>About sumtrail</source>
        <translation>О программе sumtrail</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>cannot be read: %1</source>
        <translation>файл не читается: %1</translation>
    </message>
    <message>
        <source>is a directory, not a module file</source>
        <translation>это папка, а не файл модуля</translation>
    </message>
    <message>
        <source>not valid JSON: %1</source>
        <translation>некорректный JSON: %1</translation>
    </message>
    <message>
        <source>the top-level value is not an object</source>
        <translation>значение верхнего уровня — не объект</translation>
    </message>
    <message>
        <source>member &quot;%1&quot; is missing</source>
        <translation>нет поля «%1»</translation>
    </message>
    <message>
        <source>member &quot;%1&quot; is not a string</source>
        <translation>поле «%1» — не строка</translation>
    </message>
    <message>
        <source>member &quot;%1&quot; holds text that is not valid Unicode</source>
        <translation>поле «%1» содержит текст с недопустимыми символами Юникода</translation>
    </message>
    <message>
        <source>Cannot load store module %1: %2</source>
        <translation>Не удаётся загрузить модуль магазина %1: %2</translation>
    </message>
    <message>
        <source>%1 is not a valid regular expression: %2</source>
        <translation>%1 — некорректное регулярное выражение: %2</translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s) that add up to %1</source>
        <translation>
            <numerusform>%n позиция, сумма сходится с итогом %1</numerusform>
            <numerusform>%n позиции, сумма сходится с итогом %1</numerusform>
            <numerusform>%n позиций, сумма сходится с итогом %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s) whose sums all add up</source>
        <translation>
            <numerusform>%n позиция, суммы строк сходятся</numerusform>
            <numerusform>%n позиции, суммы строк сходятся</numerusform>
            <numerusform>%n позиций, суммы строк сходятся</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s)</source>
        <translation>
            <numerusform>%n позиция</numerusform>
            <numerusform>%n позиции</numerusform>
            <numerusform>%n позиций</numerusform>
        </translation>
    </message>
    <message>
        <source>No goods found: «%1» found %2, %3 and %4 between its start and end; a store module needs one of each per goods line</source>
        <translation>Товары не найдены: модуль «%1» нашёл между началом и концом чека %2, %3 и %4, а модулю магазина нужно по одному на каждую позицию</translation>
    </message>
    <message numerus="yes">
        <source>%n name(s)</source>
        <translation>
            <numerusform>%n наименование</numerusform>
            <numerusform>%n наименования</numerusform>
            <numerusform>%n наименований</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n price(s)</source>
        <translation>
            <numerusform>%n цену</numerusform>
            <numerusform>%n цены</numerusform>
            <numerusform>%n цен</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n quantity(ies)</source>
        <translation>
            <numerusform>%n значение количества</numerusform>
            <numerusform>%n значения количества</numerusform>
            <numerusform>%n значений количества</numerusform>
        </translation>
    </message>
    <message>
        <source>Its start pattern found nothing, so the body starts at the top of the text</source>
        <translation>Начальный шаблон ничего не нашёл, поэтому чек разбирается с начала текста</translation>
    </message>
    <message>
        <source>Its end pattern found nothing, so the body runs to the end of the text</source>
        <translation>Конечный шаблон ничего не нашёл, поэтому чек разбирается до конца текста</translation>
    </message>
    <message>
        <source>Cannot list the store modules: %1</source>
        <translation>Не удаётся получить список модулей магазинов: %1</translation>
    </message>
    <message numerus="yes">
        <source>Installed %n sample store module(s) into %1</source>
        <translation>
            <numerusform>Установлен %n образец модуля магазина в папку %1</numerusform>
            <numerusform>Установлено %n образца модулей магазинов в папку %1</numerusform>
            <numerusform>Установлено %n образцов модулей магазинов в папку %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Cannot install the sample store modules from %1: %2</source>
        <translation>Не удаётся установить образцы модулей магазинов из %1: %2</translation>
    </message>
    <message>
        <source>%1 (cannot be loaded)</source>
        <translation>%1 (не загружается)</translation>
    </message>
    <message numerus="yes">
        <source>%n store module(s) cannot be loaded: %1</source>
        <translation>
            <numerusform>Не загружается %n модуль магазина: %1</numerusform>
            <numerusform>Не загружаются %n модуля магазинов: %1</numerusform>
            <numerusform>Не загружаются %n модулей магазинов: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>No store module is installed. Put store module files into %1 and choose Reload store modules in the sumtrail menu</source>
        <translation>Не установлено ни одного модуля магазина. Положите файлы модулей магазинов в %1 и выберите «Перечитать модули магазинов» в меню sumtrail</translation>
    </message>
    <message>
        <source>The store module directory has changed. Choose Reload store modules in the sumtrail menu to refresh the store list</source>
        <translation>Папка модулей магазинов изменилась. Выберите «Перечитать модули магазинов» в меню sumtrail, чтобы обновить список магазинов</translation>
    </message>
    <message>
        <source>Store «%1» (%2) is ready</source>
        <translation>Магазин «%1» (%2) готов</translation>
    </message>
    <message>
        <source>There is no text to parse: paste or type the receipt into Check content</source>
        <translation>Нечего разбирать: вставьте или введите чек в поле «Текст чека»</translation>
    </message>
    <message>
        <source>No photo recognised yet: press Choose and pick a photo of the receipt</source>
        <translation>Фото ещё не распознано: нажмите «Выбрать» и укажите фото чека</translation>
    </message>
    <message>
        <source>There is no text to parse: nothing was recognised in the photo. Choose a sharper photo, or type the receipt in</source>
        <translation>Нечего разбирать: на фото ничего не распознано. Выберите более чёткое фото или введите чек вручную</translation>
    </message>
    <message>
        <source>Cannot parse the receipt with store module %1: %2</source>
        <translation>Не удаётся разобрать чек модулем магазина %1: %2</translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s) parsed with «%1»</source>
        <translation>
            <numerusform>Модуль «%1» разобрал %n позицию</numerusform>
            <numerusform>Модуль «%1» разобрал %n позиции</numerusform>
            <numerusform>Модуль «%1» разобрал %n позиций</numerusform>
        </translation>
    </message>
    <message>
        <source>The store module could not read a number (%1)</source>
        <translation>Модуль магазина не смог прочитать число (%1)</translation>
    </message>
    <message>
        <source>The text holds characters that could not be read (shown as �); it may have been copied from a file in another encoding</source>
        <translation>В тексте есть нечитаемые символы (показаны как �); возможно, он скопирован из файла в другой кодировке</translation>
    </message>
    <message numerus="yes">
        <source>%n line(s) not read: nothing confirms their numbers (text lines %1)</source>
        <translation>
            <numerusform>%n строка не прочитана: её числа ничем не подтверждены (строки текста %1)</numerusform>
            <numerusform>%n строки не прочитаны: их числа ничем не подтверждены (строки текста %1)</numerusform>
            <numerusform>%n строк не прочитано: их числа ничем не подтверждены (строки текста %1)</numerusform>
        </translation>
    </message>
    <message>
        <source>Any receipt (automatic)</source>
        <translation>Любой чек (автоматически)</translation>
    </message>
    <message>
        <source>Any receipt is read automatically: its goods lines are found by their own arithmetic, whatever its layout</source>
        <translation>Любой чек читается автоматически: позиции находятся по их собственной арифметике, как бы чек ни был напечатан</translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s) read automatically</source>
        <translation>
            <numerusform>%n позиция прочитана автоматически</numerusform>
            <numerusform>%n позиции прочитаны автоматически</numerusform>
            <numerusform>%n позиций прочитано автоматически</numerusform>
        </translation>
    </message>
    <message>
        <source>No goods found: no line of the text holds a price, a quantity and their sum</source>
        <translation>Позиции не найдены: ни в одной строке текста нет цены, количества и их суммы</translation>
    </message>
    <message>
        <source>This receipt reads automatically: %1 — pick «%2» in Store</source>
        <translation>Этот чек читается автоматически: %1 — выберите «%2» в поле «Магазин»</translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s) do not add up to the printed sum (text lines %1)</source>
        <translation>
            <numerusform>%n позиция не сходится с напечатанной суммой (строки текста %1)</numerusform>
            <numerusform>%n позиции не сходятся с напечатанными суммами (строки текста %1)</numerusform>
            <numerusform>%n позиций не сходятся с напечатанными суммами (строки текста %1)</numerusform>
        </translation>
    </message>
    <message>
        <source>This receipt reads with «%1»: %2 — pick it in Store</source>
        <translation>Этот чек лучше читается модулем «%1»: %2 — выберите его в поле «Магазин»</translation>
    </message>
    <message>
        <source>Recognising the text of %1…</source>
        <translation>Распознавание текста %1…</translation>
    </message>
    <message>
        <source>Recognition of %1 cancelled; the text is as it was</source>
        <translation>Распознавание %1 отменено; текст остался прежним</translation>
    </message>
    <message>
        <source>Cannot recognise the text of %1: %2</source>
        <translation>Не удаётся распознать текст %1: %2</translation>
    </message>
    <message>
        <source>Receipt photo mode reads receipt photos better: tick it and choose the photo again</source>
        <translation>Режим фото чека читает фото чеков лучше: включите его и выберите фото ещё раз</translation>
    </message>
    <message>
        <source>it is not an image that sumtrail can read</source>
        <translation>это не изображение, которое sumtrail может прочитать</translation>
    </message>
    <message>
        <source>The image is %1 × %2 pixels; sumtrail reads photos of up to %3 megapixels</source>
        <translation>изображение размером %1 × %2 пикселей, а sumtrail читает фото не больше %3 мегапикселей</translation>
    </message>
    <message numerus="yes">
        <source>Recognised %n line(s) from %1</source>
        <translation>
            <numerusform>Распознана %n строка из %1</numerusform>
            <numerusform>Распознаны %n строки из %1</numerusform>
            <numerusform>Распознано %n строк из %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Cannot look for a QR code in %1: %2</source>
        <translation>Поиск QR-кода в %1 не удался: %2</translation>
    </message>
    <message>
        <source>Receipt QR code: %1, total %2, FN %3, FD %4, FP %5</source>
        <translation>QR-код чека: %1, итог %2, ФН %3, ФД %4, ФП %5</translation>
    </message>
    <message>
        <source>The QR code in %1 is not a receipt&apos;s: %2</source>
        <translation>QR-код в %1 — не код чека: %2</translation>
    </message>
    <message>
        <source>Cannot open the store module folder: %1</source>
        <translation>Не удаётся открыть папку модулей магазинов: %1</translation>
    </message>
    <message>
        <source>Cannot open %1 in the file manager</source>
        <translation>Не удаётся открыть %1 в файловом менеджере</translation>
    </message>
    <message>
        <source>Opened the store module folder %1</source>
        <translation>Открыта папка модулей магазинов %1</translation>
    </message>
    <message numerus="yes">
        <source>%n store module(s) listed</source>
        <translation>
            <numerusform>В списке %n модуль магазина</numerusform>
            <numerusform>В списке %n модуля магазинов</numerusform>
            <numerusform>В списке %n модулей магазинов</numerusform>
        </translation>
    </message>
    <message>
        <source>&lt;h3&gt;sumtrail %1&lt;/h3&gt;&lt;p&gt;Turns the text of a shop receipt, typed, pasted or recognised from a photo, into a CSV table of goods.&lt;/p&gt;&lt;p&gt;sumtrail uses these libraries, under their own licenses:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;Qt %2 (GNU LGPL 3)&lt;/li&gt;&lt;li&gt;Tesseract OCR (Apache License 2.0)&lt;/li&gt;&lt;li&gt;OpenCV (Apache License 2.0)&lt;/li&gt;&lt;li&gt;ZBar (GNU LGPL 2.1)&lt;/li&gt;&lt;li&gt;PCRE2 (BSD License)&lt;/li&gt;&lt;li&gt;JSON for Modern C++ by Niels Lohmann (MIT License)&lt;/li&gt;&lt;/ul&gt;</source>
        <translation>&lt;h3&gt;sumtrail %1&lt;/h3&gt;&lt;p&gt;Превращает текст кассового чека — набранный, вставленный или распознанный с фото — в таблицу товаров CSV.&lt;/p&gt;&lt;p&gt;sumtrail использует эти библиотеки на условиях их лицензий:&lt;/p&gt;&lt;ul&gt;&lt;li&gt;Qt %2 (GNU LGPL 3)&lt;/li&gt;&lt;li&gt;Tesseract OCR (Apache License 2.0)&lt;/li&gt;&lt;li&gt;OpenCV (Apache License 2.0)&lt;/li&gt;&lt;li&gt;ZBar (GNU LGPL 2.1)&lt;/li&gt;&lt;li&gt;PCRE2 (BSD License)&lt;/li&gt;&lt;li&gt;JSON for Modern C++, автор Niels Lohmann (MIT License)&lt;/li&gt;&lt;/ul&gt;</translation>
    </message>
    <message>
        <source>No goods found with «%1»</source>
        <translation>Модуль «%1» не нашёл товаров</translation>
    </message>
    <message>
        <source>Find the paper, straighten it, even out the light, read the photo several ways and keep the reading whose goods add up; numbers that recognition confused are repaired and marked</source>
        <translation>Найти чек на фото, выпрямить его, выровнять освещение, прочитать фото несколькими способами и оставить прочтение, в котором позиции сходятся; числа, которые распознавание спутало, исправляются и выделяются</translation>
    </message>
    <message>
        <source>Receipt photo mode</source>
        <translation>Режим фото чека</translation>
    </message>
    <message numerus="yes">
        <source>Recognised %n line(s) from %1 in receipt photo mode</source>
        <translation>
            <numerusform>Распознана %n строка из %1 в режиме фото чека</numerusform>
            <numerusform>Распознаны %n строки из %1 в режиме фото чека</numerusform>
            <numerusform>Распознано %n строк из %1 в режиме фото чека</numerusform>
        </translation>
    </message>
    <message>
        <source>No number needed a repair</source>
        <translation>Ни одно число не пришлось исправлять</translation>
    </message>
    <message numerus="yes">
        <source>%n number(s) repaired</source>
        <translation>
            <numerusform>Исправлено %n число</numerusform>
            <numerusform>Исправлено %n числа</numerusform>
            <numerusform>Исправлено %n чисел</numerusform>
        </translation>
    </message>
    <message>
        <source>Every goods line adds up</source>
        <translation>Все позиции сходятся</translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s) still do not add up</source>
        <translation>
            <numerusform>%n позиция всё ещё не сходится</numerusform>
            <numerusform>%n позиции всё ещё не сходятся</numerusform>
            <numerusform>%n позиций всё ещё не сходятся</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s) taken from other readings</source>
        <translation>
            <numerusform>%n позиция взята из другого прочтения</numerusform>
            <numerusform>%n позиции взяты из других прочтений</numerusform>
            <numerusform>%n позиций взято из других прочтений</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of them read automatically where the store module&apos;s patterns did not match</source>
        <translation>
            <numerusform>%n из них прочитана автоматически там, где шаблоны модуля магазина не совпали</numerusform>
            <numerusform>%n из них прочитаны автоматически там, где шаблоны модуля магазина не совпали</numerusform>
            <numerusform>%n из них прочитано автоматически там, где шаблоны модуля магазина не совпали</numerusform>
        </translation>
    </message>
    <message>
        <source>The letters of the photo are too small to read reliably: take the photo closer</source>
        <translation>Буквы на фото слишком мелкие, чтобы надёжно их прочитать: снимите чек ближе</translation>
    </message>
    <message>
        <source>Next marked line</source>
        <translation>Следующая выделенная строка</translation>
    </message>
    <message>
        <source>Go to the next line painted as not adding up or not read (F8)</source>
        <translation>Перейти к следующей выделенной строке: позиции, которая не сходится, или строке, которая не прочитана (F8)</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 МБ</translation>
    </message>
    <message>
        <source>a directory</source>
        <translation>папка</translation>
    </message>
    <message>
        <source>a named pipe (FIFO)</source>
        <translation>именованный канал (FIFO)</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>устройство</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>сокет</translation>
    </message>
    <message>
        <source>a special file</source>
        <translation>особый файл</translation>
    </message>
    <message>
        <source>is %1, not a regular file</source>
        <translation>это %1, а не обычный файл</translation>
    </message>
    <message>
        <source>is larger than %1, more than any module needs</source>
        <translation>больше %1 — столько не нужно ни одному модулю</translation>
    </message>
    <message>
        <source>it cannot be opened: %1</source>
        <translation>файл не открывается: %1</translation>
    </message>
    <message>
        <source>it cannot be read: %1</source>
        <translation>файл не читается: %1</translation>
    </message>
    <message>
        <source>it is %1, not a regular file</source>
        <translation>это %1, а не обычный файл</translation>
    </message>
    <message>
        <source>it is larger than %1, more than any photo needs</source>
        <translation>файл больше %1 — столько не нужно ни одному фото</translation>
    </message>
    <message>
        <source>The image is larger than sumtrail reads: photos of up to %1 megapixels and %2 pixels on a side</source>
        <translation>изображение больше, чем читает sumtrail: фото до %1 мегапикселей и до %2 пикселей по стороне</translation>
    </message>
    <message>
        <source>The image is %1 × %2 pixels; sumtrail reads photos of at most %3 pixels on a side</source>
        <translation>изображение размером %1 × %2 пикселей, а sumtrail читает фото не больше %3 пикселей по стороне</translation>
    </message>
    <message>
        <source>The JPEG image is written in %1 scans, more than any camera writes; sumtrail reads up to %2</source>
        <translation>число проходов в изображении JPEG — %1, больше, чем пишет любая камера, а sumtrail читает не больше %2</translation>
    </message>
    <message>
        <source>reading the photo took longer than %1 s; it was stopped</source>
        <translation>чтение фото заняло больше %1 с и было остановлено</translation>
    </message>
    <message>
        <source>there is not enough memory to read it</source>
        <translation>не хватает памяти, чтобы его прочитать</translation>
    </message>
    <message>
        <source>The text was not pasted: it would make the receipt larger than %1, more than any receipt needs</source>
        <translation>Текст не вставлен: чек стал бы больше %1 — столько не нужно ни одному чеку</translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s) confirmed by nothing: check their numbers against the receipt (text lines %1)</source>
        <translation>
            <numerusform>%n позиция ничем не подтверждена: сверьте её числа с чеком (строки текста %1)</numerusform>
            <numerusform>%n позиции ничем не подтверждены: сверьте их числа с чеком (строки текста %1)</numerusform>
            <numerusform>%n позиций ничем не подтверждены: сверьте их числа с чеком (строки текста %1)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>OutputDialog</name>
    <message numerus="yes">
        <source>%n line(s) not read.</source>
        <translation>
            <numerusform>%n строка не прочитана.</numerusform>
            <numerusform>%n строки не прочитаны.</numerusform>
            <numerusform>%n строк не прочитано.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2 after the discount of %3</source>
        <translation>%1, %2 после скидки %3</translation>
    </message>
    <message numerus="yes">
        <source>%n confirmed by their own arithmetic</source>
        <translation>
            <numerusform>%n подтверждена собственной арифметикой</numerusform>
            <numerusform>%n подтверждены собственной арифметикой</numerusform>
            <numerusform>%n подтверждены собственной арифметикой</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n only by the receipt&apos;s total</source>
        <translation>
            <numerusform>%n — только итогом чека</numerusform>
            <numerusform>%n — только итогом чека</numerusform>
            <numerusform>%n — только итогом чека</numerusform>
        </translation>
    </message>
    <message>
        <source>%1.</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>Экспорт в CSV</translation>
    </message>
    <message>
        <source>Path to export: </source>
        <translation>Файл для экспорта: </translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Выбрать</translation>
    </message>
    <message>
        <source>Print header</source>
        <translation>Печатать заголовок</translation>
    </message>
    <message>
        <source>Goods name</source>
        <translation>Наименование</translation>
    </message>
    <message>
        <source>Goods price</source>
        <translation>Цена</translation>
    </message>
    <message>
        <source>Goods quantity</source>
        <translation>Количество</translation>
    </message>
    <message>
        <source>Goods net weight</source>
        <translation>Вес нетто</translation>
    </message>
    <message>
        <source>Goods total</source>
        <translation>Сумма</translation>
    </message>
    <message>
        <source>position</source>
        <translation>Порядок</translation>
    </message>
    <message>
        <source>name</source>
        <translation>Заголовок</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Наименование</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>Price</source>
        <translation>Цена</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>Quantity</source>
        <translation>Количество</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>Net weight</source>
        <translation>Вес нетто</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>Total price</source>
        <translation>Сумма</translation>
    </message>
    <message>
        <source>Print total</source>
        <translation>Печатать итог</translation>
    </message>
    <message>
        <source>Exact products (unrounded)</source>
        <translation>Суммы без округления</translation>
    </message>
    <message>
        <source>A name that begins with =, +, - or @ is written with a &apos; in front, so that a spreadsheet shows it instead of running it as a formula; tick to write every name exactly as it is</source>
        <translation>Название, которое начинается с =, +, - или @, записывается с &apos; в начале, чтобы электронная таблица показала его, а не выполнила как формулу; отметьте, чтобы записывать все названия как есть</translation>
    </message>
    <message>
        <source>Write names exactly</source>
        <translation>Названия как есть</translation>
    </message>
    <message>
        <source>Open the dialog next time with these positions, headers and check boxes, and with a file named after the receipt&apos;s date in the folder of this export</source>
        <translation>В следующий раз открывать диалог с этим порядком столбцов, заголовками и отметками и предлагать файл, названный по дате чека, в папке этого экспорта</translation>
    </message>
    <message>
        <source>Remember these settings</source>
        <translation>Запоминать эти настройки</translation>
    </message>
    <message>
        <source>receipt-%1</source>
        <translation>чек-%1</translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s), total %1</source>
        <translation>
            <numerusform>%n позиция на сумму %1</numerusform>
            <numerusform>%n позиции на сумму %1</numerusform>
            <numerusform>%n позиций на сумму %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s), total out of range</source>
        <translation>
            <numerusform>%n позиция, сумма вне допустимого диапазона</numerusform>
            <numerusform>%n позиции, сумма вне допустимого диапазона</numerusform>
            <numerusform>%n позиций, сумма вне допустимого диапазона</numerusform>
        </translation>
    </message>
    <message>
        <source>%1; the receipt&apos;s own total is not known.</source>
        <translation>%1; итог чека неизвестен.</translation>
    </message>
    <message>
        <source>%1; the receipt says %2: they add up.</source>
        <translation>%1; в чеке указан итог %2: суммы сходятся.</translation>
    </message>
    <message>
        <source>%1; the receipt says %2: they do not add up.</source>
        <translation>%1; в чеке указан итог %2: суммы не сходятся.</translation>
    </message>
    <message>
        <source>%1; the receipt says %2: %3 missing from the goods.</source>
        <translation>%1; в чеке указан итог %2: в позициях не хватает %3.</translation>
    </message>
    <message>
        <source>%1; the receipt says %2: %3 more in the goods than on the receipt.</source>
        <translation>%1; в чеке указан итог %2: в позициях на %3 больше, чем в чеке.</translation>
    </message>
    <message>
        <source>Choose a file to export to.</source>
        <translation>Выберите файл для экспорта.</translation>
    </message>
    <message>
        <source>%1 is not a regular file; choose a file to export to.</source>
        <translation>%1 — не обычный файл; выберите файл для экспорта.</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Не удаётся записать %1: %2</translation>
    </message>
    <message numerus="yes">
        <source>Saved %n goods line(s) to %1</source>
        <translation>
            <numerusform>Сохранена %n позиция в файл %1</numerusform>
            <numerusform>Сохранены %n позиции в файл %1</numerusform>
            <numerusform>Сохранено %n позиций в файл %1</numerusform>
        </translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>Файлы CSV (*.csv);;Все файлы (*)</translation>
    </message>
    <message>
        <source>Replace the file?</source>
        <translation>Заменить файл?</translation>
    </message>
    <message>
        <source>%1 already exists. Do you want to replace it?</source>
        <translation>%1 уже существует. Заменить его?</translation>
    </message>
    <message>
        <source>The goods lines cannot be checked against their sums (the sum pattern found %1 for %2).</source>
        <translation>Позиции нельзя сверить с их суммами (шаблон сумм нашёл %1 на %2).</translation>
    </message>
    <message numerus="yes">
        <source>%n sum(s)</source>
        <translation>
            <numerusform>%n сумму</numerusform>
            <numerusform>%n суммы</numerusform>
            <numerusform>%n сумм</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s)</source>
        <translation>
            <numerusform>%n позицию</numerusform>
            <numerusform>%n позиции</numerusform>
            <numerusform>%n позиций</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s) do not add up to the printed sum.</source>
        <translation>
            <numerusform>%n позиция не сходится с напечатанной суммой.</numerusform>
            <numerusform>%n позиции не сходятся с напечатанными суммами.</numerusform>
            <numerusform>%n позиций не сходятся с напечатанными суммами.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n by nothing</source>
        <translation>
            <numerusform>%n — ничем</numerusform>
            <numerusform>%n — ничем</numerusform>
            <numerusform>%n — ничем</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PhotoPane</name>
    <message>
        <source>Zoom out (Ctrl+−, or Ctrl and the mouse wheel)</source>
        <translation>Уменьшить (Ctrl+− или Ctrl и колесо мыши)</translation>
    </message>
    <message>
        <source>Zoom in (Ctrl++, or Ctrl and the mouse wheel)</source>
        <translation>Увеличить (Ctrl++ или Ctrl и колесо мыши)</translation>
    </message>
    <message>
        <source>Whole photo</source>
        <translation>Всё фото</translation>
    </message>
    <message>
        <source>Show the whole photo</source>
        <translation>Показать фото целиком</translation>
    </message>
    <message>
        <source>Cannot show the photo %1: %2</source>
        <translation>Не удаётся показать фото %1: %2</translation>
    </message>
    <message>
        <source>Line %1</source>
        <translation>Строка %1</translation>
    </message>
    <message>
        <source>Line %1: where it is on the photo is not known</source>
        <translation>Строка %1: где она на фото, неизвестно</translation>
    </message>
</context>
<context>
    <name>RecognitionDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Recognising</source>
        <translation>Распознавание</translation>
    </message>
    <message>
        <source>Cancelling…</source>
        <translation>Отменяется…</translation>
    </message>
</context>
</TS>
