<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>kalvora::DownloadPanel</name>
    <message>
        <source>%1 — остановить или удалить, %2 или %3 — меню строки</source>
        <translation>%1: stop or remove, %2 or %3: the row&apos;s menu</translation>
    </message>
</context>
<context>
    <name>kalvora::MessageBoxes</name>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>kalvora::PlayerPanel</name>
    <message>
        <source>Играть или пауза</source>
        <translation>Play or pause</translation>
    </message>
    <message>
        <source>Предыдущая</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>Следующая</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Без звука</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>Громкость (стрелки: по %1)</source>
        <translation>Volume (arrows: %1 at a time)</translation>
    </message>
    <message>
        <source>Позиция (стрелки: по %1 с)</source>
        <translation>Position (arrows: %1 s at a time)</translation>
    </message>
</context>
<context>
    <name>kalvora::ResultList</name>
    <message>
        <source>%1 — играть, %2 — загрузить</source>
        <translation>%1: play, %2: download</translation>
    </message>
</context>
<context>
    <name>kalvora::SearchPanel</name>
    <message>
        <source>Имя песни</source>
        <translation>Song name</translation>
    </message>
    <message>
        <source>Найти</source>
        <translation>Search</translation>
    </message>
</context>
<context>
    <name>kalvora::TAboutForm</name>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>версия </source>
        <translation>version </translation>
    </message>
    <message>
        <source>Поиск, прослушивание и загрузка музыки.
Щёлкните по картинке, чтобы закрыть.</source>
        <translation>Find, play and download music.
Click the picture to close it.</translation>
    </message>
</context>
<context>
    <name>kalvora::TConnectionForm</name>
    <message>
        <source>Подключение</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>Сервер входа</source>
        <translation>Log-in server</translation>
    </message>
    <message>
        <source>Мобильный сайт</source>
        <translation>Mobile site</translation>
    </message>
    <message>
        <source>Сервер поиска</source>
        <translation>Search server</translation>
    </message>
    <message>
        <source>Файловые серверы</source>
        <translation>File servers</translation>
    </message>
    <message>
        <source>Почта</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Вход без пароля</source>
        <translation>Log in without a password</translation>
    </message>
    <message>
        <source>Сайт программы</source>
        <translation>Program&apos;s web site</translation>
    </message>
    <message>
        <source>Адрес отчётов</source>
        <translation>Report address</translation>
    </message>
    <message>
        <source>Ключ обновлений</source>
        <translation>Update key</translation>
    </message>
    <message>
        <source>{server} — место номера сервера</source>
        <translation>{server} stands for the server&apos;s number</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>kalvora::TPasswordForm</name>
    <message>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Пароль учётной записи:</source>
        <translation>Account password:</translation>
    </message>
    <message>
        <source>Войти</source>
        <translation>Log in</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>kalvora::TrayIcon</name>
    <message>
        <source>Следующая</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Предыдущая</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Играть</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Скрыть</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>Показать</source>
        <translation>Show</translation>
    </message>
</context>
</TS>
