<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>kalvora::DownloadManager</name>
    <message>
        <source>Вопрос</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>Папка с музыкой не существует.</source>
        <translation>The music folder does not exist.</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Вы хотите открыть файл %1?</source>
        <translation>Do you want to open the file %1?</translation>
    </message>
    <message>
        <source>Ошибка: </source>
        <translation>Error: </translation>
    </message>
    <message>
        <source> и ещё %1</source>
        <translation> and %1 more</translation>
    </message>
    <message>
        <source>Вы хотите загрузить %1?</source>
        <translation>Do you want to download %1?</translation>
    </message>
    <message>
        <source>Вы хотите загрузить выбранные песни (%1)?</source>
        <translation>Do you want to download the chosen songs (%1)?</translation>
    </message>
    <message>
        <source>В очереди</source>
        <translation>Queued</translation>
    </message>
    <message>
        <source>Подготовка...</source>
        <translation>Preparing...</translation>
    </message>
    <message>
        <source>Пауза: %1</source>
        <translation>Paused: %1</translation>
    </message>
    <message>
        <source>Готово: %1 MB</source>
        <translation>Done: %1 MB</translation>
    </message>
    <message>
        <source>Загрузка завершена</source>
        <translation>Download finished</translation>
    </message>
    <message>
        <source>Загрузки завершены: %1</source>
        <translation>Downloads finished: %1</translation>
    </message>
    <message>
        <source>Показать в папке</source>
        <translation>Show in folder</translation>
    </message>
    <message>
        <source>Загрузка не удалась</source>
        <translation>Download failed</translation>
    </message>
    <message>
        <source>Загрузки не удались: %1</source>
        <translation>Downloads failed: %1</translation>
    </message>
    <message>
        <source>Список загрузок не прочитан: %1.</source>
        <translation>The download list was not read: %1.</translation>
    </message>
    <message>
        <source> Файл сохранён как %1.</source>
        <translation> The file was kept as %1.</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Продолжить</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Убрать из списка</source>
        <translation>Remove from the list</translation>
    </message>
    <message>
        <source>Повторить</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Убрать завершённые</source>
        <translation>Remove finished</translation>
    </message>
    <message>
        <source>Остановить</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>kalvora::DownloadPanel</name>
    <message>
        <source>%1 — остановить или удалить, %2 или %3 — меню строки</source>
        <translation>%1: stop or remove, %2 or %3: the row&apos;s menu</translation>
    </message>
    <message>
        <source>Загрузки</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Имя песни</source>
        <translation>Song name</translation>
    </message>
    <message>
        <source>Статус</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Скопировать имя музыки</source>
        <translation>Copy the track&apos;s name</translation>
    </message>
</context>
<context>
    <name>kalvora::DownloadThread</name>
    <message>
        <source>нет соединения</source>
        <translation>no connection</translation>
    </message>
    <message>
        <source>не удалось создать файл</source>
        <translation>could not create the file</translation>
    </message>
    <message>
        <source>не удалось записать файл</source>
        <translation>could not write the file</translation>
    </message>
    <message>
        <source>неверный ответ сервера</source>
        <translation>wrong answer from the server</translation>
    </message>
    <message>
        <source>связь прервана</source>
        <translation>connection broken off</translation>
    </message>
    <message>
        <source>пустой файл</source>
        <translation>empty file</translation>
    </message>
    <message>
        <source>не удалось записать теги</source>
        <translation>could not write the tags</translation>
    </message>
    <message>
        <source>не удалось сохранить файл</source>
        <translation>could not save the file</translation>
    </message>
    <message>
        <source>файл больше %1 MB</source>
        <translation>file larger than %1 MB</translation>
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
    <message>
        <source>Идеи, вопросы, или пожелания? Наш официальный сайт.</source>
        <translation>Ideas, questions or wishes? Our official web site.</translation>
    </message>
    <message>
        <source>Громкость</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Позиция</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Играть</source>
        <translation>Play</translation>
    </message>
</context>
<context>
    <name>kalvora::ResultList</name>
    <message>
        <source>%1 — играть, %2 — загрузить, %3 — меню</source>
        <translation>%1: play, %2: download, %3: menu</translation>
    </message>
    <message>
        <source>Результаты</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>Название песни</source>
        <translation>Song title</translation>
    </message>
    <message>
        <source>Длительность</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Размер</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Битрейт</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>Скачать выбранные</source>
        <translation>Download selected</translation>
    </message>
    <message>
        <source>Уже в папке с музыкой</source>
        <translation>Already in the music folder</translation>
    </message>
    <message>
        <source>В списке загрузок</source>
        <translation>In the download list</translation>
    </message>
</context>
<context>
    <name>kalvora::SearchDriver</name>
    <message>
        <source>Загрузка списка...</source>
        <translation>Loading the list...</translation>
    </message>
    <message>
        <source>Обработка списка...</source>
        <translation>Processing the list...</translation>
    </message>
    <message>
        <source>Обработка списка %1%...</source>
        <translation>Processing the list %1%...</translation>
    </message>
    <message>
        <source>Вывод информации...</source>
        <translation>Showing the results...</translation>
    </message>
    <message>
        <source>Найдено: %1</source>
        <translation>Found: %1</translation>
    </message>
    <message>
        <source>Поиск отменён</source>
        <translation>Search cancelled</translation>
    </message>
    <message>
        <source>Поиск не удался. </source>
        <translation>The search failed. </translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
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
    <message>
        <source>Поиск</source>
        <translation>Search</translation>
    </message>
</context>
<context>
    <name>kalvora::ServiceWords</name>
    <message>
        <source>Готово</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Ошибка вызвана намеренно командой kalvora:forceerror</source>
        <translation>Error raised on purpose by the command kalvora:forceerror</translation>
    </message>
    <message>
        <source>Настройки сброшены</source>
        <translation>Settings reset</translation>
    </message>
    <message>
        <source>Сообщения об ошибках включены</source>
        <translation>Error reports switched on</translation>
    </message>
    <message>
        <source>Сообщения об ошибках отключены</source>
        <translation>Error reports switched off</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Проверка наличия обновлений включена</source>
        <translation>The update check is on</translation>
    </message>
    <message>
        <source>Проверка наличия обновлений отключена</source>
        <translation>The update check is off</translation>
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
    <name>kalvora::TAutoUpdateForm</name>
    <message>
        <source>Не удалось запустить %1</source>
        <translation>Could not start %1</translation>
    </message>
    <message>
        <source>Загруженный файл повреждён: его контрольная сумма не совпадает с указанной на сайте. Обновление не установлено.</source>
        <translation>The downloaded file is damaged: its checksum differs from the one on the site. The update was not installed.</translation>
    </message>
    <message>
        <source>В настройках подключения не задан ключ проверки обновлений. Обновление не установлено.</source>
        <translation>The connection settings have no update key. The update was not installed.</translation>
    </message>
    <message>
        <source>Ключ проверки обновлений в настройках подключения неверен. Обновление не установлено.</source>
        <translation>The update key in the connection settings is wrong. The update was not installed.</translation>
    </message>
    <message>
        <source>Файл обновления не подписан. Обновление не установлено.</source>
        <translation>The update file is not signed. The update was not installed.</translation>
    </message>
    <message>
        <source>Подпись файла обновления неверна. Обновление не установлено.</source>
        <translation>The update file&apos;s signature is wrong. The update was not installed.</translation>
    </message>
    <message>
        <source>Обновление</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Прошло времени: 0 секунд</source>
        <translation>Time passed: 0 seconds</translation>
    </message>
    <message>
        <source>Осталось времени: 0:00</source>
        <translation>Time left: 0:00</translation>
    </message>
    <message>
        <source>В файле версии нет адреса файла обновления</source>
        <translation>The version file has no address of the update file</translation>
    </message>
    <message>
        <source>Не удалось создать файл &quot;%1&quot;</source>
        <translation>Could not create the file &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Загрузка обновления прервана: файл получен не полностью. Обновление не установлено.</source>
        <translation>The update&apos;s download broke off: the file did not arrive whole. The update was not installed.</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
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
    <name>kalvora::TErrorForm</name>
    <message>
        <source>Произошла ошибка</source>
        <translation>An error occurred</translation>
    </message>
    <message>
        <source>Произошел программный сбой.
Сбой может повлечь за собой другие сбои, или проблемы.
По этой причине программа будет закрыта.
Вы можете отослать отчет об ошибке, добавив ваши действия.</source>
        <translation>The program failed.
The failure may lead to other failures or problems.
For this reason the program will be closed.
You can send an error report and add what you did.</translation>
    </message>
    <message>
        <source>Ваше имя</source>
        <translation>Your name</translation>
    </message>
    <message>
        <source>Ваша почта</source>
        <translation>Your e-mail</translation>
    </message>
    <message>
        <source>Опишите ваши действия перед ошибкой</source>
        <translation>Describe what you did before the error</translation>
    </message>
    <message>
        <source>Отправить</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>kalvora::TMainForm</name>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>О программе...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>Папка с музыкой</source>
        <translation>Music folder</translation>
    </message>
    <message>
        <source>Начните поиск</source>
        <translation>Start a search</translation>
    </message>
    <message>
        <source>В настройках подключения нет веб-адреса сайта программы (http:// или https://).</source>
        <translation>The connection settings have no web address of the program&apos;s site (http:// or https://).</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
    <message>
        <source>Подключение к серверу...</source>
        <translation>Connecting to the server...</translation>
    </message>
    <message>
        <source>Сервер недоступен</source>
        <translation>The server cannot be reached</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Не удалось сохранить историю поиска: </source>
        <translation>The search history could not be saved: </translation>
    </message>
    <message>
        <source>Сервер недоступен: </source>
        <translation>The server cannot be reached: </translation>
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
    <name>kalvora::TSettingsForm</name>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Общие настройки</source>
        <translation>General settings</translation>
    </message>
    <message>
        <source>Папка загрузки песен</source>
        <translation>Folder for downloaded songs</translation>
    </message>
    <message>
        <source>Отсеивать по длительности</source>
        <translation>Filter by duration</translation>
    </message>
    <message>
        <source>Запрос перед загрузкой</source>
        <translation>Ask before downloading</translation>
    </message>
    <message>
        <source>Запрос об открытии файла после загрузки</source>
        <translation>Offer to open the file after downloading</translation>
    </message>
    <message>
        <source>Проигрывать следующую песню по окончании предыдущей</source>
        <translation>Play the next song when one ends</translation>
    </message>
    <message>
        <source>Скрывать окно загрузки</source>
        <translation>Hide the download list</translation>
    </message>
    <message>
        <source>Несовместимо с классическим стилем Windows</source>
        <translation>Incompatible with the classic Windows style</translation>
    </message>
    <message>
        <source>Инвертировать кнопки мыши</source>
        <translation>Swap the mouse buttons</translation>
    </message>
    <message>
        <source>Количество обрабатываемых песен</source>
        <translation>Number of songs to process</translation>
    </message>
    <message>
        <source>Чем больше количество, тем дольше загрузка информации.</source>
        <translation>The more songs, the longer the details take to load.</translation>
    </message>
    <message>
        <source>Подключение...</source>
        <translation>Connection...</translation>
    </message>
    <message>
        <source>Применить</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Папка для сохранения музыки не существует, вы хотите создать?</source>
        <translation>The folder for saving music does not exist. Do you want to create it?</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Записывать теги</source>
        <translation>Write tags</translation>
    </message>
    <message>
        <source>Исполнитель и название в каждом загруженном файле</source>
        <translation>Artist and title in every downloaded file</translation>
    </message>
    <message>
        <source>Значок в системном лотке</source>
        <translation>Icon in the system tray</translation>
    </message>
    <message>
        <source>Закрывать окно в лоток</source>
        <translation>Close the window into the tray</translation>
    </message>
    <message>
        <source>Закрытое окно прячется в лоток; выход — из меню значка</source>
        <translation>A closed window hides in the tray; quit from the icon&apos;s menu</translation>
    </message>
    <message>
        <source>Одновременных загрузок</source>
        <translation>Downloads at once</translation>
    </message>
    <message>
        <source>Сколько песен загружается сразу; остальные ждут в очереди.</source>
        <translation>How many songs download at once; the others wait in the queue.</translation>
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
<context>
    <name>kalvora::UpdateCheck</name>
    <message>
        <source>Обновление до версии </source>
        <translation>Update to version </translation>
    </message>
    <message>
        <source>Вышла новая версия программы: %1. В настройках подключения не задан ключ проверки обновлений, поэтому она не загружена. Новую версию можно взять на сайте программы: %2</source>
        <translation>A new version of the program is out: %1. The connection settings hold no update key, so it was not downloaded. The new version is on the program&apos;s site: %2</translation>
    </message>
    <message>
        <source>Вышла новая версия программы: %1. Установить её отсюда нельзя: %2. Новую версию можно получить из пакета вашей системы или на сайте программы: %3</source>
        <translation>A new version of the program is out: %1. It cannot be installed from here: %2. The new version comes with your system&apos;s package or from the program&apos;s site: %3</translation>
    </message>
    <message>
        <source>Внимание</source>
        <translation>Attention</translation>
    </message>
</context>
<context>
    <name>kalvora::UpdateProgress</name>
    <message>
        <source>Прошло времени: </source>
        <translation>Time passed: </translation>
    </message>
    <message>
        <source>Осталось времени: </source>
        <translation>Time left: </translation>
    </message>
</context>
</TS>
