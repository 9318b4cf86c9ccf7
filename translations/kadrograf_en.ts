<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru_RU">
<context>
    <name>kadrograf::TAboutForm</name>
    <message>
        <source>О Программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Наименование:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Версия:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Дата:</source>
        <translation>Date:</translation>
    </message>
    <message>
        <source>Автор:</source>
        <translation>Author:</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>kadrograf::TForm1</name>
    <message>
        <source>Gif Animated (*.gif)|*.gif|Анимированный PNG (*.png)|*.png</source>
        <translation>Gif Animated (*.gif)|*.gif|Animated PNG (*.png)|*.png</translation>
    </message>
</context>
<context>
    <name>kadrograf::TForm2</name>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>kadrograf::TForm3</name>
    <message>
        <source>Сохранение</source>
        <translation>Saving</translation>
    </message>
    <message>
        <source>Сохранение...</source>
        <translation>Saving...</translation>
    </message>
</context>
<context>
    <name>kadrograf::TForm4</name>
    <message>
        <source>4 бит (16 цветов)</source>
        <translation>4 bit (16 colours)</translation>
    </message>
    <message>
        <source>8 бит (256 цветов)</source>
        <translation>8 bit (256 colours)</translation>
    </message>
    <message>
        <source>16 бит (65536 цветов)</source>
        <translation>16 bit (65536 colours)</translation>
    </message>
    <message>
        <source>24 бит (16млн цветов)</source>
        <translation>24 bit (16M colours)</translation>
    </message>
    <message>
        <source>32 бит (True color)</source>
        <translation>32 bit (True colour)</translation>
    </message>
    <message>
        <source>Параметры сохранения</source>
        <translation>Save Options</translation>
    </message>
    <message>
        <source>Свойства GIF</source>
        <translation>GIF Properties</translation>
    </message>
    <message>
        <source>Свойства BMP</source>
        <translation>BMP Properties</translation>
    </message>
    <message>
        <source> Общие свойства </source>
        <translation> General </translation>
    </message>
    <message>
        <source>Прозрачный</source>
        <translation>Transparent</translation>
    </message>
    <message>
        <source> Цвет фона </source>
        <translation> Background colour </translation>
    </message>
    <message>
        <source>По умолчанию</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Другой</source>
        <translation>Other</translation>
    </message>
    <message>
        <source> Свойства анимации </source>
        <translation> Animation </translation>
    </message>
    <message>
        <source>Зациклить</source>
        <translation>Loop</translation>
    </message>
    <message>
        <source>Кадров в секунду:</source>
        <translation>Frames per second:</translation>
    </message>
    <message>
        <source> Глубина цвета </source>
        <translation> Colour depth </translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Все по умолчанию</source>
        <translation>Restore Defaults</translation>
    </message>
</context>
</TS>
