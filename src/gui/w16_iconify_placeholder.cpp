// Stand-in until the Windows backend owns the main window: there is no
// window to minimise.
void w16_iconify() {}
