// Keeps the listening core a library while its first sources arrive.
