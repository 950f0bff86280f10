// kivo-cctv-video OUT [SECONDS [PATTERN]]: writes a short test video (GStreamer's colour bars, or another of
// its test patterns, 160 x 120, 15 frames a second, Theora in Ogg) for the stand-in's CCTV streams. Made at
// build or test time, never kept in the tree.
#include <gst/gst.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kivo-cctv-video OUT [SECONDS [PATTERN]]\n");
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 3;
    // A pattern name of letters, digits and dashes only: it goes into the pipeline's text.
    const std::string pattern = argc > 3 ? argv[3] : "smpte";
    if (pattern.empty() ||
        pattern.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != std::string::npos) {
        std::fprintf(stderr, "kivo-cctv-video: PATTERN must be a videotestsrc pattern name\n");
        return 2;
    }
    if (seconds < 1 || seconds > 60) {
        std::fprintf(stderr, "kivo-cctv-video: SECONDS must be 1 to 60\n");
        return 2;
    }
    GError* error = nullptr;
    if (!gst_init_check(&argc, &argv, &error)) {
        std::fprintf(stderr, "kivo-cctv-video: %s\n", error ? error->message : "GStreamer does not start");
        return 1;
    }
    gchar* location = g_strescape(argv[1], nullptr);
    const std::string description = "videotestsrc pattern=" + pattern +
                                    " num-buffers=" + std::to_string(seconds * 15) +
                                    " ! video/x-raw,width=160,height=120,framerate=15/1 ! theoraenc ! oggmux"
                                    " ! filesink location=\"" +
                                    location + "\"";
    g_free(location);
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (!pipeline) {
        std::fprintf(stderr, "kivo-cctv-video: %s\n", error ? error->message : "no pipeline");
        return 1;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                                 (GstMessageType)(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    int code = 0;
    if (!end || GST_MESSAGE_TYPE(end) == GST_MESSAGE_ERROR) {
        std::fprintf(stderr, "kivo-cctv-video: the video could not be written\n");
        code = 1;
    }
    if (end) {
        gst_message_unref(end);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return code;
}
