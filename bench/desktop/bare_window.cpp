// The floor of the desktop benchmark: the least a WebKitGTK program needs to show a page in a
// window the size of ours, with the same background colour.
//
//   bare_window URL
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    g_printerr("usage: bare_window URL\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1400, 900);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  const GdkRGBA background{30 / 255.0, 31 / 255.0, 34 / 255.0, 1.0};
  webkit_web_view_set_background_color(view, &background);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(view, argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
