# The component object basics alone: the class table, which the other areas fill (the imaging factory
# registers its class), and the task allocator. It calls no other area.
