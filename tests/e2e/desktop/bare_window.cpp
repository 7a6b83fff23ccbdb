// A bare GTK 3 window with one label: the yardstick that figures.py measures the game's
// start-up time and memory against, in the same run and on the same display.
#include <gtk/gtk.h>

int main(int argc, char* argv[])
{
    if (!gtk_init_check(&argc, &argv))
        return 1;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare GTK window");
    gtk_window_set_default_size(GTK_WINDOW(window), 624, 491);
    gtk_container_add(GTK_CONTAINER(window), gtk_label_new("A bare GTK 3 window with one label"));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
