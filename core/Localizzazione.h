#pragma once

// Makes the stock dialogs (file, print, page setup, print preview, message
// and input boxes, colour, font) speak Italian. Run once at start-up, after
// the application object exists.
void LocalizzaComponenti();
