// Style sheets are imported for their side effect; the bundler collects them into main.css.
declare module '*.css';
