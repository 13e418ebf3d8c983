# Embeds layouts/ into a generated source.
