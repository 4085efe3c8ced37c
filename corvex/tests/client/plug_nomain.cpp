// A module that takes the host's records (the plug-in entry every game compiles in) but has no
// game: no xMain.
