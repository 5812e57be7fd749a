// Placeholder so that a game folder without sources still forms a library.
