<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>MainWindow</name>
    <message numerus="yes">
        <source>%n goods line(s) that add up to %1</source>
        <translation>
            <numerusform>%n goods line that adds up to %1</numerusform>
            <numerusform>%n goods lines that add up to %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s) whose sums all add up</source>
        <translation>
            <numerusform>%n goods line whose sum adds up</numerusform>
            <numerusform>%n goods lines whose sums all add up</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s)</source>
        <translation>
            <numerusform>%n goods line</numerusform>
            <numerusform>%n goods lines</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n name(s)</source>
        <translation>
            <numerusform>%n name</numerusform>
            <numerusform>%n names</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n price(s)</source>
        <translation>
            <numerusform>%n price</numerusform>
            <numerusform>%n prices</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n quantity(ies)</source>
        <translation>
            <numerusform>%n quantity</numerusform>
            <numerusform>%n quantities</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Installed %n sample store module(s) into %1</source>
        <translation>
            <numerusform>Installed %n sample store module into %1</numerusform>
            <numerusform>Installed %n sample store modules into %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n store module(s) cannot be loaded: %1</source>
        <translation>
            <numerusform>%n store module cannot be loaded: %1</numerusform>
            <numerusform>%n store modules cannot be loaded: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s) parsed with «%1»</source>
        <translation>
            <numerusform>%n goods line parsed with «%1»</numerusform>
            <numerusform>%n goods lines parsed with «%1»</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n line(s) not read: nothing confirms their numbers (text lines %1)</source>
        <translation>
            <numerusform>%n line not read: nothing confirms its numbers (text lines %1)</numerusform>
            <numerusform>%n lines not read: nothing confirms their numbers (text lines %1)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s) read automatically</source>
        <translation>
            <numerusform>%n goods line read automatically</numerusform>
            <numerusform>%n goods lines read automatically</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s) do not add up to the printed sum (text lines %1)</source>
        <translation>
            <numerusform>%n goods line does not add up to the printed sum (text lines %1)</numerusform>
            <numerusform>%n goods lines do not add up to the printed sum (text lines %1)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Recognised %n line(s) from %1</source>
        <translation>
            <numerusform>Recognised %n line from %1</numerusform>
            <numerusform>Recognised %n lines from %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n store module(s) listed</source>
        <translation>
            <numerusform>%n store module listed</numerusform>
            <numerusform>%n store modules listed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Recognised %n line(s) from %1 in receipt photo mode</source>
        <translation>
            <numerusform>Recognised %n line from %1 in receipt photo mode</numerusform>
            <numerusform>Recognised %n lines from %1 in receipt photo mode</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n number(s) repaired</source>
        <translation>
            <numerusform>%n number repaired</numerusform>
            <numerusform>%n numbers repaired</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s) still do not add up</source>
        <translation>
            <numerusform>%n goods line still does not add up</numerusform>
            <numerusform>%n goods lines still do not add up</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s) taken from other readings</source>
        <translation>
            <numerusform>%n goods line taken from another reading</numerusform>
            <numerusform>%n goods lines taken from other readings</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of them read automatically where the store module&apos;s patterns did not match</source>
        <translation>
            <numerusform>%n of them read automatically where the store module&apos;s patterns did not match</numerusform>
            <numerusform>%n of them read automatically where the store module&apos;s patterns did not match</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s) confirmed by nothing: check their numbers against the receipt (text lines %1)</source>
        <translation>
            <numerusform>%n goods line confirmed by nothing: check its numbers against the receipt (text lines %1)</numerusform>
            <numerusform>%n goods lines confirmed by nothing: check their numbers against the receipt (text lines %1)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>OutputDialog</name>
    <message numerus="yes">
        <source>%n line(s) not read.</source>
        <translation>
            <numerusform>%n line not read.</numerusform>
            <numerusform>%n lines not read.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n confirmed by their own arithmetic</source>
        <translation>
            <numerusform>%n confirmed by its own arithmetic</numerusform>
            <numerusform>%n confirmed by their own arithmetic</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n only by the receipt&apos;s total</source>
        <translation>
            <numerusform>%n only by the receipt&apos;s total</numerusform>
            <numerusform>%n only by the receipt&apos;s total</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n sum(s)</source>
        <translation>
            <numerusform>%n sum</numerusform>
            <numerusform>%n sums</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s)</source>
        <translation>
            <numerusform>%n goods line</numerusform>
            <numerusform>%n goods lines</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s) do not add up to the printed sum.</source>
        <translation>
            <numerusform>%n goods line does not add up to the printed sum.</numerusform>
            <numerusform>%n goods lines do not add up to the printed sum.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s), total %1</source>
        <translation>
            <numerusform>%n goods line, total %1</numerusform>
            <numerusform>%n goods lines, total %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n goods line(s), total out of range</source>
        <translation>
            <numerusform>%n goods line, total out of range</numerusform>
            <numerusform>%n goods lines, total out of range</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Saved %n goods line(s) to %1</source>
        <translation>
            <numerusform>Saved %n goods line to %1</numerusform>
            <numerusform>Saved %n goods lines to %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n by nothing</source>
        <translation>
            <numerusform>%n by nothing</numerusform>
            <numerusform>%n by nothing</numerusform>
        </translation>
    </message>
</context>
</TS>
