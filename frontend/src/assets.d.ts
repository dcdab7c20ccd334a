// Style sheets are imported for their side effect; the bundler collects them into main.css.
declare module '*.css';
// Images are files of their own; importing one gives its address.
declare module '*.svg' {
  const url: string;
  export default url;
}
