#pragma once

// Makes the stock dialogs (file, print, page setup, print preview, message
// and input boxes, colour, font) speak Italian: Qt's own Italian catalogue,
// and above it a few texts of ours where that catalogue has nothing or reads
// badly. Both programs run it once at start-up, after the application
// object exists; later calls, and calls made before there is an
// application, do nothing.
void LocalizzaComponenti();
