// The desktop window on GTK and WebKitGTK, built as the module the program loads only when
// it shows a window.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

#include "shell/desktop_window.hpp"
#include "shell/main_thread_call.hpp"

namespace tv::shell {
namespace {

// The time limit handed to callAndWait for each call that waits on the main loop.
constexpr auto kMainThreadWait = std::chrono::seconds(10);

// The constructor and run use GTK directly on the calling thread, which becomes the main loop's
// thread; every other call goes through onMain or onMainWait. window_ turns null once the window
// is destroyed and loopRunning_ false once gtk_main returns, and the operations check these so
// late calls do nothing or fail instead of touching a dead window.
class GtkDesktopWindow final : public DesktopWindow {
 public:
  GtkDesktopWindow(const WindowOptions& o, WindowEvents events) : events_(std::move(events)) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, o.title.c_str());
    gtk_window_set_default_size(window_, o.width, o.height);
    GdkGeometry hints{};
    hints.min_width = o.minWidth;
    hints.min_height = o.minHeight;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    // Without decorations there is no title bar; moving the window goes through startDrag.
    gtk_window_set_decorated(window_, o.frameless ? FALSE : TRUE);
    // The window itself wears the page's colour, so no light surface shows before the view
    // has drawn its first frame.
    char css[96];
    // snprintf truncates rather than overflows; the longest text, with three three-digit values,
    // is well under 96 bytes, e.g. rgb(30,30,30).
    std::snprintf(css, sizeof css, "window { background-color: rgb(%d,%d,%d); }", o.background.r,
                  o.background.g, o.background.b);
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)),
                                   GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The style context holds its own reference, so dropping ours keeps the provider alive.
    g_object_unref(provider);

    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
    // The page paints the window's colour before its first frame; the view is opaque because
    // a translucent one needs a compositing window manager.
    const GdkRGBA bg{o.background.r / 255.0, o.background.g / 255.0, o.background.b / 255.0, 1.0};
    // Components map from 0–255 to 0–1, e.g. 30 becomes about 0.118.
    webkit_web_view_set_background_color(view_, &bg);
    // Returning TRUE from this handler suppresses the engine's context menu.
    if (!o.webContextMenu)
      g_signal_connect(view_, "context-menu",
                       G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                      WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                       nullptr);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

    // Returning TRUE stops GTK from destroying the window; with no beforeClose set the window
    // always closes.
    g_signal_connect(window_, "delete-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                       auto* w = static_cast<GtkDesktopWindow*>(self);
                       return w->events_.beforeClose && w->events_.beforeClose() ? TRUE : FALSE;
                     }),
                     this);
    // Nulls window_ so later calls skip the window, and ends gtk_main so run returns.
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       static_cast<GtkDesktopWindow*>(self)->window_ = nullptr;
                       gtk_main_quit();
                     }),
                     this);
  }

  // window_ is already null when the destroy handler ran; only a window never destroyed reaches
  // the lines below.
  ~GtkDesktopWindow() override {
    if (!window_) return;
    // No main loop is left to quit, and the handlers must not reach this object any more.
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }

  std::string engineVersion() const override {
    return std::to_string(webkit_get_major_version()) + "." +
           std::to_string(webkit_get_minor_version()) + "." +
           std::to_string(webkit_get_micro_version());
  }

  // Loads before showing so the first frame comes from the page. Clearing loopRunning_ after
  // gtk_main makes every later waiting call fail at once instead of waiting on a loop that no
  // longer runs.
  void run(const std::string& url) override {
    webkit_web_view_load_uri(view_, url.c_str());
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_main();
    loopRunning_ = false;
  }

  // Does not wait; gtk_window_close raises delete-event, so beforeClose decides.
  void close() override {
    onMain([this] {
      if (window_) gtk_window_close(window_);
    });
  }

  // Destroying skips delete-event and fires the destroy handler, which quits the loop.
  void destroy() override {
    onMain([this] {
      if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
    });
  }

  Status setTitle(const std::string& title) override {
    return onMainWait([&] {
      if (window_) gtk_window_set_title(window_, title.c_str());
    });
  }
  Status minimise() override {
    return onMainWait([&] {
      if (window_) gtk_window_iconify(window_);
    });
  }
  Status toggleMaximise() override {
    return onMainWait([&] {
      if (!window_) return;
      if (gtk_window_is_maximized(window_))
        gtk_window_unmaximize(window_);
      else
        gtk_window_maximize(window_);
    });
  }
  Result<bool> isMaximised() override {
    bool maximised = false;
    // A failed main-loop call returns its failure; a window already gone reads as not maximised.
    TV_TRY(onMainWait([&] { maximised = window_ && gtk_window_is_maximized(window_); }));
    return maximised;
  }
  Result<std::string> clipboardText() override {
    std::string text;
    TV_TRY(onMainWait([&] {
      GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
      // Null when the clipboard holds no text; the result is then an empty text.
      if (gchar* t = gtk_clipboard_wait_for_text(cb)) {
        text = t;
        g_free(t);
      }
    }));
    return text;
  }
  Status setClipboardText(const std::string& text) override {
    return onMainWait([&] {
      GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
      gtk_clipboard_set_text(cb, text.c_str(), static_cast<gint>(text.size()));
      // Asks the clipboard manager to keep the text after the program ends.
      gtk_clipboard_store(cb);
    });
  }
  Status startDrag() override {
    return onMainWait([&] {
      if (!window_) return;
      // The pointer's root coordinates with button 1 start a move as if the title bar were
      // dragged; with no seat or pointer nothing happens.
      GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
      GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
      if (!pointer) return;
      gint x = 0, y = 0;
      gdk_device_get_position(pointer, nullptr, &x, &y);
      gtk_window_begin_move_drag(window_, 1, x, y, GDK_CURRENT_TIME);
    });
  }

  // The user takes as long as they like, so this waits for the answer (or for the window to
  // end), and the answer lives in shared state that outlives a caller who stopped waiting.
  Result<std::string> chooseFile(FileChoice kind, const std::string& initialFolder,
                                 const std::string& name) override {
    // Fails at once when the loop has ended, since nothing would ever answer.
    if (!loopRunning_) return fail("the window is closed");
    struct Answer {
      std::promise<std::string> chosen;
    };
    // Both the callback and this caller hold the answer, so the promise survives a caller that
    // returned early.
    auto answer = std::make_shared<Answer>();
    auto future = answer->chosen.get_future();
    onMain([this, answer, kind, initialFolder, name] {
      const bool save = kind == FileChoice::save;
      const auto action = kind == FileChoice::folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                          : save                     ? GTK_FILE_CHOOSER_ACTION_SAVE
                                                     : GTK_FILE_CHOOSER_ACTION_OPEN;
      const char* title = kind == FileChoice::folder ? "Abrir carpeta"
                          : save                     ? "Guardar como"
                                                     : "Abrir archivo";
      GtkWidget* dialog =
          gtk_file_chooser_dialog_new(title, window_, action, "_Cancelar", GTK_RESPONSE_CANCEL,
                                      save ? "_Guardar" : "_Abrir", GTK_RESPONSE_ACCEPT, nullptr);
      GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
      gtk_file_chooser_set_show_hidden(chooser, FALSE);
      // Local only, so get_filename yields a local path.
      gtk_file_chooser_set_local_only(chooser, TRUE);
      if (!initialFolder.empty())
        gtk_file_chooser_set_current_folder(chooser, initialFolder.c_str());
      if (save) {
        // GTK asks before replacing an existing file.
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        if (!name.empty()) gtk_file_chooser_set_current_name(chooser, name.c_str());
      }
      std::string chosen;
      // Runs a nested loop until the user answers; cancelling or choosing nothing leaves the empty
      // text that means cancel.
      if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (gchar* f = gtk_file_chooser_get_filename(chooser)) {
          chosen = f;
          g_free(f);
        }
      }
      gtk_widget_destroy(dialog);
      answer->chosen.set_value(std::move(chosen));
    });
    // Polling every 200 ms lets a window that ends while the dialog is open end the wait with a
    // failure.
    while (future.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready)
      if (!loopRunning_) return fail("the window is closed");
    return future.get();
  }

 private:
  // Runs `f` on the main loop's thread without waiting.
  static void onMain(std::function<void()> f) {
    // Ownership passes to the callback, which takes it back into a unique_ptr and deletes it after
    // running.
    auto* job = std::make_unique<std::function<void()>>(std::move(f)).release();
    // With the default context, GLib runs the callback at once when the calling thread owns that
    // context and queues it otherwise.
    g_main_context_invoke(
        nullptr,
        +[](gpointer p) -> gboolean {
          std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(p));
          (*fn)();
          // The source is removed, so each job runs once.
          return G_SOURCE_REMOVE;
        },
        job);
  }

  // Runs `f` on the main loop's thread and waits for it; fails once the window is gone.
  Status onMainWait(std::function<void()> f) {
    if (!loopRunning_) return fail("the window is closed");
    return callAndWait(onMain, std::move(f), kMainThreadWait);
  }

  WindowEvents events_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  // Starts true because the window is built before run; only the end of gtk_main clears it.
  std::atomic<bool> loopRunning_{true};
};

}  // namespace
}  // namespace tv::shell

// Exported unmangled and visible so the program finds it by kOpenDesktopWindowSymbol.
extern "C" __attribute__((visibility("default")))
tv::Result<std::unique_ptr<tv::shell::DesktopWindow>>
talvoro_open_desktop_window(const tv::shell::WindowOptions& options,
                            tv::shell::WindowEvents events) {
  // The web engine keeps its cache under the program's name.
  g_set_prgname("talvoro");
  // False when no display can be opened; no window is created then.
  if (!gtk_init_check(nullptr, nullptr)) return tv::fail("cannot open the display");
  return std::make_unique<tv::shell::GtkDesktopWindow>(options, std::move(events));
}
// Ties this function's type to the pointer type the program casts its symbol to.
static_assert(std::is_same_v<decltype(&talvoro_open_desktop_window), tv::shell::OpenDesktopWindow>);
